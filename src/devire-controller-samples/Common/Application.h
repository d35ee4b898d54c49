// The base class of the console programs on the controller framework: options, terminal, controller and bus set-up, module callbacks and the main loop.
#pragma once

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Communication/ICommunication.h"
#include "Oru/DevireController/Communication/PacketLoggerFlags.h"
#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModuleInformation.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/System/Mutex.h"
#include "Oru/Wy/Core/Version.h"

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace Oru::DevireController {
class Modules;
namespace Communication {
class IRouter;
class IWebServer;
class ResponseFactory;
} // namespace Communication
} // namespace Oru::DevireController

namespace Oru::DevireController::Sample {

// One object per process, constructed on the stack in main; Run is its whole
// life. Programs derive from it and adapt it through the virtual hooks.
//
// Threads: the thread that calls Run ("main") runs every hook but the
// connected callback of modules that arrive later, which runs on the thread
// the bus reports on (a waiter thread). One waiter thread per accepted module
// dispatches that module (threaded mode). Stop may come from any thread: the
// crash-signal handler hands it to the stopper thread (SignalStopper), which
// runs it between two passes of the main loop.
class Application
{
public:
    using Level = oru::logging::ILogger::Level;
    using PacketLoggerFlags = Communication::PacketLoggerFlags;

    // Throws PreCondition "PreCondition !_instance" while another application
    // exists; installs the crash-signal handler, reads the start-up options
    // and saves the terminal's settings.
    Application(int argc, char** argv, const std::string& name, bool usb, bool threaded,
                std::string loggingConfiguration);
    // No arguments, threaded, no logging configuration.
    Application(const std::string& name, bool usb);
    // Stops and joins what Run left, restores the terminal; the application
    // is no longer reachable from a signal once it returns.
    virtual ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Set-up, the main loop until the stop flag is set, and the shut-down;
    // returns the exit code.
    int Run();
    // The program's last write, the stop flag, every accepted module stopped
    // and its waiter thread joined. Safe from any thread and against a second,
    // concurrent call: from another thread than Run's it waits for the end of
    // the main loop's current pass.
    // Threads: any.
    void Stop();
    void SetExitCode(int code) { _exitCode = code; }

    // The global options; called by the constructor. A number outside its option's range
    // is refused with "Invalid option " and the option as typed; Initialize then fails.
    void StartupParse(int argc, char** argv);
    // Writes "Invalid option " and `typed` on a line of standard output; returns 1, the
    // Parse result of refused options.
    static int RefuseOption(const std::string& typed);
    // The virtual Parse with the stored arguments; 0 at once without them.
    int Parse();
    // Reads the module types after the option at `index` into `list`: 1 with
    // the help when the option ends the command line, 1 with the device syntax
    // for a word that names no type, else 0.
    int AddDevices(std::vector<ModuleType>& list, int index, int argc, char** argv);

    // Terminal and keyboard.
    // Standard input's saved settings with the local flags `set | (mask & saved)`; the tcsetattr result.
    int SetTerminalMode(unsigned set, unsigned mask);
    int DisableCanonicalTerminalMode(bool echo);
    // Discards pending input and output and restores the saved settings.
    void FinalizeTerminal();
    // A byte can be read from standard input without waiting.
    static bool IsKeyPressed();
    // Terminal reset, clear screen, cursor home.
    static void Clear();
    // The packet-trace keys; false when the key is none of them or no trace flag is set.
    bool OnLogKeyPressed(int key);
    // The device syntax on standard output; returns 1.
    static int ShowDeviceSyntax();
    void InitializeLogger();
    void SetLogLevel(Level level);
    void IncrementLogLevel(int delta);
    void SetCommunicationFlags(PacketLoggerFlags flags);
    // Wraps the communication in a packet logger with the current flags.
    void LogPacket(std::unique_ptr<Communication::ICommunication>& communication);
    void DeactivateOledBlinking();

    // Modules.
    // Threads: bus.
    bool AcceptRecognized(const ModuleInformation& information);
    // Threads: bus.
    static bool AcceptWanted(const ModuleInformation& information);
    // True for the first module asked about while none is connected.
    // Threads: bus.
    static bool AcceptFirst(const ModuleInformation& information);
    bool CheckRecent(const ModuleInformation& information);
    void LogModule(const Module& module, Level level) const;
    void SetFiltering(bool on);
    void SetLeverFiltering(bool on);
    void SetDialFiltering(bool on);
    void UpdateFiltering();
    void SetIconsOffset(int offset);
    void UpdateIconsOffset();
    void InitializeWebServer();
    void InitializeInfoServices();
    void InitializeDesignServices();

    // The modules for which OnConnected returned true, in order of acceptance.
    // Threads: any.
    std::vector<std::shared_ptr<Module>> AcceptedModules() const;

protected:
    // Per-run options; 0 lets Initialize go on.
    virtual int Parse(int argc, char** argv);
    virtual void Started() {}
    virtual void Stopping() {}
    virtual void Banner();
    virtual void ShowHelp();
    // One pass of the main loop. On the thread of Run it lets go of the pass
    // lock around its sleep or wait, which the analysis cannot follow.
    virtual void Idle() ORU_NO_THREAD_SAFETY_ANALYSIS;
    // The pause of one threaded pass: the delay, with the pass lock let go of
    // on the thread of Run (so that a stop can come in).
    void Pause() ORU_NO_THREAD_SAFETY_ANALYSIS;
    virtual void OnKeyPressed(int key);
    virtual void OnKeyReleased(int /*key*/) {}
    // True when the program uses the module. Threads: main during set-up, bus afterwards.
    virtual bool OnConnected(const std::shared_ptr<Module>& module) = 0;
    virtual void OnError(Module& module, int code);
    virtual void OnDisconnected(Module& module);
    virtual void OnReady(Module& module);
    virtual void InitializeTerminal();
    virtual int Initialize();
    virtual void InitializeController();
    // The module bus: the USB bus (any vendor and product id; the bus itself
    // opens only the modules' vendor) or the fake bus. Tests put a stand-in here.
    virtual std::unique_ptr<Communication::IBus> CreateBus();

    int _argc;
    char** _argv;
    std::string _name;
    // Set by Stop; ends the main loop and the waiter threads; never cleared.
    std::atomic<bool> _stop{false};
    // 0xFFFF switches blinking off.
    uint16_t _blinkInterval = 1000;
    const bool _usb;
    const bool _threaded;
    // The result of the most recent wait of any waiter thread.
    std::atomic<bool> _inputPending{false};
    std::vector<int> _pressedKeys;
    int _exitCode = 0;
    // Microseconds of each threaded pass.
    uint32_t _delay = 50000;
    // May stay null: no program registers a logging back end.
    Oru::Wy::Core::ILogger* _logger = nullptr;
    std::string _loggingConfiguration;
    Level _startLogLevel = Level::Debug;
    Level _runLogLevel = Level::Info;
    Level _packetLogLevel = Level::Debug;
    // Written without a lock while the packet loggers read their own copies.
    PacketLoggerFlags _packetLoggerFlags = PacketLoggerFlags::None;
    std::unique_ptr<Communication::IBus> _bus;
    std::unique_ptr<IController> _controller;
    IController::Filter _accept;
    IController::Configure _configure;
    IController::Decorator _decorate;
    std::unique_ptr<Modules> _modules;
    int _webPort = 52720;
    std::shared_ptr<Communication::IWebServer> _webServer;
    std::shared_ptr<Communication::ResponseFactory> _responseFactory;
    std::shared_ptr<Communication::IRouter> _publicServices;
    std::shared_ptr<Communication::IRouter> _infoServices;
    std::shared_ptr<Communication::IRouter> _designServices;
    int _iconsOffset = 0;
    // A global option was refused: Initialize fails after the per-run options.
    bool _optionsRefused = false;
    bool _leverFiltering = true;
    bool _dialFiltering = true;
    bool _testDriver = false;
    // Set by a program before Run for a web server of its own.
    bool _applicationWebServer = false;
    termios _savedTerminal{};

    // The device lists of the "device" and "reject" options: written by Parse
    // before any module arrives, only read afterwards; never emptied.
    static std::vector<ModuleType> _wantedType;
    static std::vector<ModuleType> _rejectType;
    // Counted up by AcceptFirst on the bus's threads, down on every removal.
    static std::atomic<int> _moduleCount;

private:
    // The connected callback: hands the module to OnConnected and, when taken,
    // keeps it, binds its callbacks and starts its waiter thread.
    // Threads: main during set-up, bus afterwards.
    void OnModuleConnected(const std::shared_ptr<Module>& module);
    // The waiter thread of one module: waits 2000 ms at a time until the stop
    // flag is set or the module stopped.
    void WaitForInput(const std::shared_ptr<Module>& module);
    // Stop's steps; the pass lock is held.
    void StopSteps();
    // The pass lock as the thread of Run takes and lets go of it.
    void LockPass() ORU_ACQUIRE(_passMutex);
    void UnlockPass() ORU_RELEASE(_passMutex);
    // True on the thread of Run while it holds the pass lock.
    bool RunHoldsPass() const;
    // The accepted modules and waiter threads left by Run, stopped and joined.
    void JoinWaiters();
    // Runs Stop on the application of the process, if any; on the stopper thread.
    static void StopInstance();

    // Held by the thread of Run while it works on the controller, the bus and
    // the modules (set-up, each pass, shut-down); let go of while it sleeps
    // between passes or waits for input. Stop from another thread takes it, so
    // it never runs beside a pass. Taken before _modulesMutex.
    Oru::Wy::Core::Mutex _passMutex;
    std::atomic<std::thread::id> _runThread{};
    std::atomic<bool> _runHoldsPass{false};
    // The signal mask of the thread of Run before LockPass, put back by UnlockPass.
    sigset_t _passSignalMask{};

    // Guards the accepted modules and the waiter futures: later arrivals append
    // to them on a waiter thread while the main loop walks a copy. Never held
    // while a module is called.
    mutable Oru::Wy::Core::Mutex _modulesMutex;
    std::vector<std::shared_ptr<Module>> _acceptedModules ORU_GUARDED_BY(_modulesMutex);
    std::vector<std::future<void>> _waiterFutures ORU_GUARDED_BY(_modulesMutex);

    // Guards _instance, which the stopper thread reads while an application
    // is constructed or destroyed; held while the stopper runs Stop, so that
    // the destructor waits for it. Taken before _passMutex.
    static Oru::Wy::Core::Mutex _instanceMutex;
    static Application* _instance ORU_GUARDED_BY(_instanceMutex);
};

// The module's name and, past state Recognized, its serial, firmware,
// hardware and state.
std::ostream& Log(std::ostream& stream, const ModuleInformation& information);

// True when "/proc/self/status" names a tracer.
// Threads: any.
bool IsDebuggerPresent();

} // namespace Oru::DevireController::Sample
