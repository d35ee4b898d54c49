// The crash and termination handler of the Qt programs that log through log4cplus: the signal and a stack trace in the log, then the signal's own end.
#pragma once

namespace Oru::Wy::Core {

// For SIGTERM, SIGSEGV, SIGINT, SIGABRT and SIGFPE. The handler itself only
// captures the interrupted thread's return addresses and hands the signal to a
// relay thread (SignalRelay), waiting for it a bounded time. The relay logs
// "Signal received: <name> " at Fatal on the logger "main" (when it exists and
// admits Fatal); for every signal but SIGINT the stack trace ("Stack trace: ",
// then one line per frame from the outermost caller in), after which it
// restarts the logging from the program's property file ("Devire : Logs
// flushed and restarted"); then it shuts log4cplus down. The handler then
// restores the default action and raises the signal again, so that the
// process ends by it. SIGINT follows the disposition found at installation: an
// earlier handler function is called with the signal number ("Call default
// handler" logged before the shutdown) and the process goes on; an ignored
// SIGINT returns; the default ends the process.
class ProgramSignalHandler
{
public:
    ProgramSignalHandler() = delete;

    // Starts the relay and installs the handler with sigaction, in the order SIGTERM,
    // SIGSEGV, SIGINT, SIGABRT, SIGFPE, keeping each earlier disposition. `logConfigFile`
    // is the property file's name as LoggingUtils::FlushLogging looks it up (at most 255
    // bytes are kept). The first call acts; later ones change nothing.
    // Threads: main, before other threads exist.
    static void Install(const char* logConfigFile);

    // Frames captured per trace at most.
    static constexpr int MaxFrames = 1000;
    // How long the handler waits for the relay: a little more than the trace, the
    // flush and the restart of the logging take.
    static constexpr int RelayWaitMilliseconds = 2500;
};

} // namespace Oru::Wy::Core

// The installed handler, under its plain name. Async-signal-safe.
extern "C" void SignalHandler(int signal);
