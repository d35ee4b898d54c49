// The launcher's steps with a composition root whose Initialize throws, for the test of the guarded region.
//
// The root wraps the real one, whose view models the loaded window binds to. Its
// destructor prints "ENGINE GONE" or "ENGINE ALIVE"; main prints "RESULT n" with the
// steps' result and returns it.
#include "Application.h"
#include "Launcher.h"

#include <QPointer>
#include <QQmlApplicationEngine>

#include <cstdio>
#include <stdexcept>

namespace {

class ThrowingRoot
{
public:
    ThrowingRoot(Oru::Wy::Core::ILoggerFactory& loggers, Oru::Quellan::Domain::IApplicationOptions& options,
                 QQmlApplicationEngine& engine, const Oru::Quellan::ProgramPaths& paths)
        : _engine(&engine), _application(loggers, options, engine, paths)
    {
    }

    ~ThrowingRoot()
    {
        std::printf(_engine.isNull() ? "ENGINE GONE\n" : "ENGINE ALIVE\n");
        std::fflush(stdout);
    }

    void Initialize() { throw std::runtime_error("no serial number today"); }
    Oru::Wy::Core::Version GetVersion() { return _application.GetVersion(); }
    void OnExit(int exitCode) { _application.OnExit(exitCode); }

private:
    QPointer<QQmlApplicationEngine> _engine;
    Oru::Quellan::Application _application;
};

} // namespace

int main(int argc, char** argv)
{
    const int result = Oru::Quellan::RunLauncher<ThrowingRoot>(argc, argv);
    std::printf("RESULT %d\n", result);
    return result;
}
