// Makes new IPv4 settings permanent and effective: ifdown, the interface file, ifup.
#include "Oru/Quellan/Infrastructure/Communication/NetworkCardConfigurator.h"

#include "Oru/Quellan/Domain/QuellanException.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"
#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include <utility>

namespace Oru::Quellan::Infrastructure {

namespace {

// Applies network settings to one interface by running ifdown, rewriting the interface file and
// running ifup, in that order and on the calling thread. Run starts both programs and maps their
// exit codes to one status scale, which BringDown ignores and BringUp turns into an exception. The
// static entry points build a SystemRunner for the length of one call and then use the same
// instance methods, except the one that only edits the file.
constexpr int NotStartedStatus = 127 * 256;

// For the entry points whose callers pass no logger factory: each logger asked of it is a null
// pointer.
class NullLoggerFactory : public Oru::Wy::Core::ILoggerFactory
{
public:
    std::shared_ptr<Oru::Wy::Core::ILogger> Create(const std::string&) override { return nullptr; }
};

// The process factory of the static entry points.
class SystemRunner
{
public:
    explicit SystemRunner(Oru::Wy::Core::ILoggerFactory& loggers)
        : _pendingTaskFactory(_timers, loggers),
          _pendingTasks(_pendingTaskFactory, loggers),
          _processes(_pendingTasks, loggers)
    {
    }

    // The reference is valid only while the runner lives.
    Oru::Wy::Qt::Core::IProcessFactory& Processes() { return _processes; }

private:
    // Members are built in declaration order and destroyed in reverse. Each later one is
    // constructed from earlier ones, so moving a declaration up would hand it an object not yet
    // built.
    Oru::Wy::Core::TimerFactory _timers;
    Oru::Wy::Core::PendingTaskFactory _pendingTaskFactory;
    Oru::Wy::Core::PendingTasks _pendingTasks;
    Oru::Wy::Qt::Core::ProcessFactory _processes;
};

} // namespace

NetworkCardConfigurator::NetworkCardConfigurator(Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                                 Oru::Wy::Qt::Core::IProcessFactory& processes,
                                                 const QString& ifdownProgram, const QString& ifupProgram,
                                                 const std::string& interfacesPath, NetworkCardsCreator cards)
    : _loggerFactory(loggerFactory),
      _processes(processes),
      _ifdownProgram(ifdownProgram),
      _ifupProgram(ifupProgram),
      _interfacesPath(interfacesPath),
      _cards(std::move(cards))
{
}

void NetworkCardConfigurator::Configure(const Oru::Wy::Core::NetworkSettings& settings)
{
    // Asked anew on each call, so a changed primary interface is noticed. The local string keeps
    // the c_str() pointer alive through the call; an empty name becomes "eth0" in the overload.
    const std::string name = _cards()->GetPrimaryName();
    Configure(name.c_str(), settings);
}

void NetworkCardConfigurator::Configure(const char* interfaceName, const Oru::Wy::Core::NetworkSettings& settings)
{
    // Null and "" both select "eth0". BringDown and BringUp have no such fallback and pass on the
    // name they get.
    const char* name = interfaceName == nullptr || *interfaceName == '\0' ? "eth0" : interfaceName;
    // Must come before the edit: ifdown consults the interface file, which still describes the
    // running configuration at this point.
    BringDown(name);
    try {
        EditConfiguration(settings, name);
    } catch (const Oru::Quellan::Domain::QuellanException&) {
        // The old file still holds a working configuration: the panel must not stay offline.
        static_cast<void>(Run(_ifupProgram, name));
        // The caller gets the file's error even if the ifup above failed too, since that status is
        // dropped.
        throw;
    }
    BringUp(name);
}

void NetworkCardConfigurator::EditConfiguration(const Oru::Wy::Core::NetworkSettings& settings,
                                                const std::string& interfaceName)
{
    NetworkCardConfigurationFile file(_loggerFactory, settings, interfaceName, _interfacesPath);
    file.SaveOnDisk();
}

void NetworkCardConfigurator::BringDown(const char* interfaceName)
{
    // Whether ifdown failed or never started, the sequence goes on; BringUp decides if the outcome
    // is an error.
    static_cast<void>(Run(_ifdownProgram, interfaceName));
}

void NetworkCardConfigurator::BringUp(const char* interfaceName)
{
    const int status = Run(_ifupProgram, interfaceName);
    // Any nonzero status counts as failure and becomes the exception's code: 256 for an ifup that
    // ends with 1, -1 for one that crashes.
    if (status != 0)
        throw Oru::Quellan::Domain::QuellanException(
            ORU_SOURCE_INFO, std::string("Impossible to bring up interface: ") + interfaceName, status);
}

int NetworkCardConfigurator::Run(const QString& program, const char* interfaceName)
{
    const std::shared_ptr<Oru::Wy::Qt::Core::IProcess> process =
        _processes.Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::None, QString(), false);
    const int exitCode = process->Execute(program, {QString::fromUtf8(interfaceName)}, -1, std::string());
    // A program that did not start gets 127 * 256 = 32512, the same status as one that ends with
    // 127.
    if (exitCode == -2)
        return NotStartedStatus;
    // A crash stays -1; scaled, it would turn into -256 and no longer match the documented status.
    if (exitCode < 0)
        return exitCode;
    // Places the exit code in the second byte, as a wait status does: 1 gives 256, and 0 stays 0,
    // so zero still means success.
    return exitCode * 256;
}

void NetworkCardConfigurator::SaveIPv4Settings(Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                               const Oru::Wy::Core::NetworkSettings& settings)
{
    // Declared first so that it outlives the temporary configurator, which holds only a reference
    // to its process factory.
    SystemRunner runner(loggerFactory);
    NetworkCardConfigurator(loggerFactory, runner.Processes()).Configure(settings);
}

void NetworkCardConfigurator::SaveIPv4Settings(Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                               const char* interfaceName,
                                               const Oru::Wy::Core::NetworkSettings& settings)
{
    SystemRunner runner(loggerFactory);
    NetworkCardConfigurator(loggerFactory, runner.Processes()).Configure(interfaceName, settings);
}

void NetworkCardConfigurator::EditSystemNetworkConfiguration(Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                                             const Oru::Wy::Core::NetworkSettings& settings,
                                                             const std::string& interfaceName)
{
    // Only the file changes here; neither program runs, so the interface keeps its current
    // addresses until it is next brought up.
    NetworkCardConfigurationFile file(loggerFactory, settings, interfaceName);
    file.SaveOnDisk();
}

void NetworkCardConfigurator::BringDownInterface(const char* interfaceName)
{
    NullLoggerFactory loggers;
    SystemRunner runner(loggers);
    NetworkCardConfigurator(loggers, runner.Processes()).BringDown(interfaceName);
}

void NetworkCardConfigurator::BringUpInterface(const char* interfaceName)
{
    NullLoggerFactory loggers;
    SystemRunner runner(loggers);
    // A failing ifup still throws from here; only the logging is absent.
    NetworkCardConfigurator(loggers, runner.Processes()).BringUp(interfaceName);
}

} // namespace Oru::Quellan::Infrastructure
