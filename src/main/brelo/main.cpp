// The package tool's entry: signals, application identity, logging, the run lock and the composition root.
#include "Oru/Brelo/Infra/Packages/RunLock.h"
#include "Oru/Brelo/Program.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggerFactory.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"
#include "Oru/Wy/Core/Logging/LoggingUtils.h"
#include "Oru/Wy/Core/System/SignalRelay.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

namespace {

const char* const LogConfigFile = "brelo-log.cfg";
const char* const Label = "BRELO";
const char* const Version = "1.2.4.261";
const int HandledSignals[] = {SIGTERM, SIGSEGV, SIGINT, SIGABRT, SIGFPE};
constexpr int MaxFrames = 1000;
// A little more than the work of the relay: the trace, the flush and the restart of the logging.
constexpr int RelayWaitMilliseconds = 2500;

// The dispositions in force before SignalHandler, by signal number; written before
// any signal is handled, read only afterwards.
std::map<int, struct sigaction> PreviousHandlers;

// The interrupted thread's return addresses, captured by the handler for the relay.
void* Frames[MaxFrames];
std::atomic<int> FrameCount{0};

// Static storage: its members need no destruction, so a signal during exit still finds it.
Oru::Wy::Core::SignalRelay Relay;

Oru::Wy::Core::ILogger* MainLogger()
{
    return Oru::Wy::Core::LoggingManager::GetLoggerPtr("main");
}

void LogFatal(const std::string& text)
{
    ORU_LOG_FATAL(MainLogger(), text);
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGSEGV:
        return "SIGSEGV";
    case SIGINT:
        return "SIGINT";
    case SIGABRT:
        return "SIGABRT";
    case SIGFPE:
        return "SIGFPE";
    default:
        return "unknown";
    }
}

// The captured frames from the outermost to the innermost, then the logging restarted.
void LogStackTrace()
{
    const int count = FrameCount.load();
    char** symbols = backtrace_symbols(Frames, count);
    std::ostringstream trace;
    for (int index = count - 1; index >= 0; --index) {
        Dl_info info{};
        int status = -1;
        char* demangled = nullptr;
        if (dladdr(Frames[index], &info) != 0 && info.dli_fname && info.dli_sname)
            demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        if (demangled && status == 0)
            trace << info.dli_fname << '(' << demangled << ") [" << Frames[index] << "]\n";
        else if (symbols)
            trace << symbols[index] << "\n";
        std::free(demangled);
    }
    std::free(symbols);
    LogFatal("Stack trace: \n" + trace.str());
    Oru::Wy::Core::LoggingUtils::FlushLogging(LogConfigFile, "Devire");
}

// On the relay thread: everything that must not run in signal context.
void ReportSignal(int signal)
{
    LogFatal(std::string("Signal received: ") + SignalName(signal) + " ");
    if (signal == SIGINT) {
        if (PreviousHandlers.at(SIGINT).sa_handler != SIG_DFL && PreviousHandlers.at(SIGINT).sa_handler != SIG_IGN)
            LogFatal("Call default handler");
        log4cplus::Logger::shutdown();
        return;
    }
    LogStackTrace();
    log4cplus::Logger::shutdown();
}

void RaiseDefault(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
    raise(signal);
}

} // namespace

// Records the signal and the interrupted thread's frames, hands the work to the
// relay thread and waits for it a bounded time; then ends the process by the
// signal, or for SIGINT follows the saved disposition.
extern "C" void SignalHandler(int signal)
{
    FrameCount.store(backtrace(Frames, MaxFrames));
    Relay.Request(signal, RelayWaitMilliseconds);
    if (signal == SIGINT) {
        const struct sigaction& previous = PreviousHandlers.at(SIGINT);
        if (previous.sa_handler == SIG_IGN)
            return;
        if (previous.sa_handler != SIG_DFL) {
            previous.sa_handler(signal);
            return;
        }
    }
    RaiseDefault(signal);
}

// The built-in source list lives in a static library, whose resources are registered by hand.
static void RegisterResources()
{
    Q_INIT_RESOURCE(brelo_uris);
}

int main(int argc, char** argv)
{
    const log4cplus::Initializer logInitializer;

    // The capture loads its unwinder now, outside signal context.
    FrameCount.store(backtrace(Frames, MaxFrames));
    // The table exists whole before the first handler is installed.
    for (const int signal : HandledSignals)
        PreviousHandlers[signal] = {};
    sigset_t handled;
    sigemptyset(&handled);
    for (const int signal : HandledSignals)
        sigaddset(&handled, signal);
    Relay.Start(&ReportSignal, handled);
    for (const int signal : HandledSignals) {
        struct sigaction action {};
        action.sa_handler = &SignalHandler;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &PreviousHandlers[signal]);
    }

    RegisterResources();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brelo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(ORU_ORGANISATION_DOMAIN));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(Version));
    QCoreApplication::setOrganizationName(QStringLiteral("ORU"));

    Oru::Wy::Core::LoggingUtils::ConfigureLogging(LogConfigFile, Label);
    Oru::Wy::Core::LoggingUtils::LogApplicationStart(Version, Label, "");
    Oru::Wy::Core::LoggingUtils::LogQtVersion(Oru::Wy::Core::Version(QT_VERSION_MAJOR, QT_VERSION_MINOR,
                                                                     QT_VERSION_PATCH, 0));

    int result = -1;
    {
        Oru::Wy::Core::LoggerFactory loggerFactory;
        const std::shared_ptr<Oru::Wy::Core::ILogger> logger = loggerFactory.Create("main");
        // Held from before the command to the end, so that two runs never share the package folders.
        Oru::Brelo::RunLock runLock(loggerFactory);
        if (!runLock.Acquire()) {
            std::cerr << "Unable to lock the package tool's folder : " << runLock.Problem() << std::endl;
        } else {
            Oru::Brelo::Program program(loggerFactory);
            ORU_LOG_DEBUG(logger, "Command line arguments: "
                                      << program.Masked(QCoreApplication::arguments().join(QLatin1Char(' ')))
                                             .toUtf8()
                                             .toStdString());
            result = program.Run();
        }
    }
    std::cout.flush();
    std::fflush(stdout);
    return result;
}
