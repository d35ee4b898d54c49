// The sample application's life cycle, options, main loop, terminal, keyboard commands, tracing and module callbacks.
#include "Application.h"

#include "SignalStopper.h"

#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Communication/CivetWeb/WebServer.h"
#include "Oru/DevireController/Communication/DesignWebServices.h"
#include "Oru/DevireController/Communication/InfoWebServices.h"
#include "Oru/DevireController/Communication/PacketLogger.h"
#include "Oru/DevireController/Communication/PacketToStream.h"
#include "Oru/DevireController/Communication/PublicWebServices.h"
#include "Oru/DevireController/Controller/DialFilterProvider.h"
#include "Oru/DevireController/Controller/LeverFilterProvider.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/ModuleState.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"
#include "Oru/Wy/Core/DecimalOption.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggerLevelHelper.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"
#include "Oru/Wy/Core/Logging/SignalHandler.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace Oru::DevireController::Sample {

using Communication::PacketLoggerFlags;
using Oru::Wy::Core::MutexLock;
using Oru::Wy::Core::Version;

// Static, because InitializeController hands AcceptWanted to the controller as a plain function,
// without an application object that could hold the lists.
std::vector<ModuleType> Application::_wantedType;
std::vector<ModuleType> Application::_rejectType;
std::atomic<int> Application::_moduleCount{0};
// Guards _instance between the constructor, the destructor and StopInstance. StopInstance keeps it
// locked for the whole stop, so the destructor cannot begin to take the application apart while a
// requested stop still runs.
Oru::Wy::Core::Mutex Application::_instanceMutex;
// The stop request carries no object, so StopInstance finds the application here; null means that
// there is nothing to stop.
Application* Application::_instance = nullptr;

namespace {

// CheckRecent also uses Zero for a hardware version that it cannot read, and Zero is not below
// this minimum, so such a module is not reported as too old.
const Version _minimumHardwareVersion = Version::Zero();
const Version _minimumSoftwareVersion(1, 1, 16, 0);

// The longest single wait for input. The waiting loops test _stop again after each wait, so this
// also bounds how long a stop could go unnoticed.
constexpr int WaitMilliseconds = 2000;

// The saved terminal settings as the signal handler restores them (tcsetattr
// is async-signal-safe); published before the terminal leaves them and
// withdrawn once the terminal has them back.
termios signalTerminal{};
// Set after signalTerminal has been filled, so a handler that reads true finds complete settings.
std::atomic<bool> signalTerminalSaved{false};

void RestoreTerminalFromSignal()
{
    // Before SetTerminalMode has published any settings there is nothing to put back, and the
    // terminal is left alone.
    if (signalTerminalSaved.load())
        tcsetattr(STDIN_FILENO, TCSANOW, &signalTerminal);
}

// The option word without one or two leading '-' or '/', in lower case.
std::string OptionWord(const char* argument)
{
    // A null argument becomes an empty word, which matches no option.
    std::string word = argument == nullptr ? "" : argument;
    // At most two marks go: "--Blink:250" becomes "blink:250", while "---x" becomes "-x".
    std::size_t skip = 0;
    if (skip < word.size() && (word[skip] == '-' || word[skip] == '/')) {
        ++skip;
        if (skip < word.size() && (word[skip] == '-' || word[skip] == '/'))
            ++skip;
    }
    word.erase(0, skip);
    // The unsigned char parameter matters: std::tolower is undefined for a negative char, which a
    // byte above 127 can be.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return word;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // The compared part is cut to the text's length, so a text shorter than the prefix compares
    // unequal: "bl" does not start with "blink".
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The number text of a "blink" or "delay" option: after ':' or '=' in the same
// argument, else the next argument, which is then skipped; null when there is
// none. `typed` gets the option as typed, for a refusal.
const char* OptionValue(const std::string& word, int& index, int argc, char** argv, std::string& typed)
{
    // "blink" and "delay" both have five letters, so one offset serves both; an option of another
    // length needs its own.
    constexpr std::size_t Letters = 5;
    typed = argv[index];
    // The result points into the argument itself, past the marks that OptionWord removed. For
    // "--blink:250" the argument has 11 characters and the word 9, so 2 marks are skipped, then 5
    // letters and the separator: offset 8, where "250" starts.
    if (word.size() > Letters && (word[Letters] == ':' || word[Letters] == '='))
        return argv[index] + (std::strlen(argv[index]) - word.size()) + Letters + 1;
    if (index + 1 >= argc || argv[index + 1] == nullptr)
        return nullptr;
    typed += std::string(" ") + argv[index + 1];
    // Moving the caller's index on keeps the option loop from reading the number as an option of
    // its own.
    return argv[++index];
}

PacketLoggerFlags Toggle(PacketLoggerFlags flags, PacketLoggerFlags bit)
{
    // Exclusive or flips just the given bit and leaves the others, so a second press of the same
    // key restores the earlier flags.
    return static_cast<PacketLoggerFlags>(static_cast<uint32_t>(flags) ^ static_cast<uint32_t>(bit));
}

} // namespace

// Registers the application before signal handling starts, so a stop request finds it. The options
// are read here as well, but the terminal, bus and controller are set up only by Initialize,
// called from Run.
Application::Application(int argc, char** argv, const std::string& name, bool usb, bool threaded,
                         std::string loggingConfiguration)
    : _argc(argc), _argv(argv), _name(name), _usb(usb), _threaded(threaded),
      _loggingConfiguration(std::move(loggingConfiguration))
{
    {
        MutexLock lock(_instanceMutex);
        // Stands before the try block on purpose: if a second application fails here, the catch
        // below does not clear the registration of the first.
        PRECONDITION(!_instance);
        _instance = this;
    }
    try {
        SignalStopper::Start(&Application::StopInstance);
        // The handler restores the terminal and hands the stop to the stopper
        // thread; it then ends the process by the signal, or suspends it.
        Oru::Wy::Core::SignalHandler::Initialize(
            [](const Oru::Wy::Core::SignalInfo&) {
                RestoreTerminalFromSignal();
                SignalStopper::Request();
            },
            "", nullptr);
        // Unbuffered, so that each read takes one byte and the key test sees
        // every byte that the stream has not taken yet.
        std::setvbuf(stdin, nullptr, _IONBF, 0);
        StartupParse(argc, argv);
        // Taken before SetTerminalMode changes anything. All later modes are derived from these
        // settings, and FinalizeTerminal restores them.
        tcgetattr(fileno(stdin), &_savedTerminal);
        _accept = [this](const ModuleInformation& information) { return AcceptRecognized(information); };
        // Decided once, after StartupParse has set the flags. Without packet flags the
        // communications get no tracing wrapper, and OnLogKeyPressed ignores its keys.
        if (_packetLoggerFlags != PacketLoggerFlags::None) {
            _decorate = [this](std::unique_ptr<Communication::ICommunication>& communication) {
                LogPacket(communication);
            };
        }
    } catch (...) {
        // The destructor does not run when the constructor throws, so the registration is
        // withdrawn here; otherwise _instance would point to a dead object.
        MutexLock lock(_instanceMutex);
        _instance = nullptr;
        throw;
    }
}

// For programs without a command line: the null argv makes both option passes skip their loops, so
// the defaults apply, with waiter threads.
Application::Application(const std::string& name, bool usb) : Application(0, nullptr, name, usb, true, "")
{
}

Application::~Application()
{
    {
        MutexLock lock(_instanceMutex);
        if (_instance == this)
            _instance = nullptr;
    }
    // Without Run's shut-down (no Run, or Initialize failed late) the waiter
    // threads still run: the stop flag and the controller's end stop them.
    _stop.store(true);
    {
        MutexLock lock(_modulesMutex);
        _acceptedModules.clear();
    }
    // The controller leaves a server it was given running; its routes refer to
    // the controller, the module lookup and the bundles, so serving ends first.
    if (_webServer)
        _webServer->Stop();
    _controller.reset();
    JoinWaiters();
    // The controller received the bus by reference in ProtectedInitialize, so the bus must outlive
    // it.
    _bus.reset();
    FinalizeTerminal();
    // The bundles were built with references to the response factory and the module lookup and
    // added their routes to the server, so they go before all three.
    _designServices.reset();
    _infoServices.reset();
    _publicServices.reset();
    _webServer.reset();
    _responseFactory.reset();
    _modules.reset();
}

// The callback given to SignalStopper. It goes through Stop, which waits for the pass lock, so the
// stop steps run between two pieces of the main loop's work and not in the middle of one.
void Application::StopInstance()
{
    MutexLock lock(_instanceMutex);
    if (_instance == nullptr)
        return;
    try {
        _instance->Stop();
    } catch (...) {
        // The signal ends the process anyway; nothing may escape the stopper.
    }
}

// --- Options ---

void Application::StartupParse(int argc, char** argv)
{
    bool keepRunLevel = false;
    bool filtering = true;
    int offset = _iconsOffset;
    PacketLoggerFlags flags = _packetLoggerFlags;
    // A default for the level options that yields to flags already chosen, so the order of options
    // counts: "read debug" stays at 0x18, while "debug read" gives 0x923 | 0x18 = 0x93B.
    const auto setIfNone = [&flags](uint32_t value) {
        if (flags == PacketLoggerFlags::None)
            flags = static_cast<PacketLoggerFlags>(value);
    };
    const auto add = [&flags](uint32_t value) { flags = flags | static_cast<PacketLoggerFlags>(value); };
    // Reading goes on after a refusal, so one start reports every bad number. The mark makes
    // Initialize return 1 later.
    const auto refuse = [this](const std::string& typed) {
        RefuseOption(typed);
        _optionsRefused = true;
    };
    // Starts at 1 to skip the program name. Words unknown here are passed over silently, since
    // Parse handles the help and device options in a second pass.
    for (int i = 1; argv != nullptr && i < argc; ++i) {
        const std::string word = OptionWord(argv[i]);
        std::string typed;
        if (word == "testdriver") {
            _testDriver = true;
        } else if (word == "noblink") {
            DeactivateOledBlinking();
        } else if (StartsWith(word, "blink")) {
            // A missing number leaves the interval as it is and is not refused; only text that
            // ReadDecimal rejects is.
            const char* value = OptionValue(word, i, argc, argv, typed);
            if (value != nullptr && !Oru::Wy::Core::ReadDecimal(value, _blinkInterval))
                refuse(typed);
        } else if (word == "start" || word == "startup") {
            keepRunLevel = true;
        } else if (word == "debug" || word == "full") {
            _startLogLevel = Level::Debug;
            setIfNone(0x923);
        } else if (word == "trace" || word == "verbose") {
            _startLogLevel = Level::Trace;
            setIfNone(0x963);
        } else if (word == "silent" || word == "quiet") {
            _startLogLevel = Level::NoLog;
            _loggingConfiguration = "none";
        } else if (word == "protocol") {
            add(0x20);
        } else if (word == "elapsed") {
            add(0x40);
        } else if (word == "timeout") {
            add(0x80);
        } else if (word == "write") {
            add(0x14);
        } else if (word == "read") {
            add(0x18);
        } else if (word == "com" || word == "communication") {
            add(0x93F);
        } else if (word == "nofilering") {
            filtering = false;
        } else if (word == "iconsoffset" || word == "offset") {
            if (i + 1 < argc && argv[i + 1] != nullptr) {
                typed = std::string(argv[i]) + " " + argv[i + 1];
                if (!Oru::Wy::Core::ReadDecimal(argv[++i], offset))
                    refuse(typed);
            }
        } else if (StartsWith(word, "delay")) {
            const char* value = OptionValue(word, i, argc, argv, typed);
            if (value != nullptr && !Oru::Wy::Core::ReadDecimal(value, _delay))
                refuse(typed);
        }
    }

    std::cout << "\n";
    // The logger comes first: SetLogLevel does nothing without one, and the setters below log
    // their changes. That is why the loop collects flags, filtering and offset in locals and
    // applies them only now.
    InitializeLogger();
    SetLogLevel(_startLogLevel);
    // Run switches to this level once the controller has started. With "start" the member keeps
    // the value it already had.
    if (!keepRunLevel)
        _runLogLevel = Level::Debug;
    _packetLogLevel = flags != PacketLoggerFlags::None ? Level::Trace : Level::Fatal;
    SetCommunicationFlags(flags);
    SetFiltering(filtering);
    SetIconsOffset(offset);
}

int Application::RefuseOption(const std::string& typed)
{
    std::cout << "Invalid option " << typed << "\n";
    return 1;
}

int Application::Parse()
{
    return Parse(_argc, _argv);
}

// The second pass over the command line, run from Initialize. It handles only help and the device
// lists; a nonzero result ends the run before any device is opened.
int Application::Parse(int argc, char** argv)
{
    if (argv == nullptr)
        return 0;
    int result = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string word = OptionWord(argv[i]);
        if (word == "help" || word == "?") {
            ShowDeviceSyntax();
            ShowHelp();
            std::cout.flush();
            // std::exit does not destroy automatic objects, so an application on main's stack
            // would not restore the terminal. This is harmless here because Initialize parses
            // before it changes the terminal mode.
            std::exit(0);
        } else if (word == "device" || word == "filter") {
            result = AddDevices(_wantedType, i, argc, argv);
        } else if (word == "ignore" || word == "disable" || word == "reject") {
            result = AddDevices(_rejectType, i, argc, argv);
        }
    }
    return result;
}

int Application::AddDevices(std::vector<ModuleType>& list, int index, int argc, char** argv)
{
    // The option is the last argument and so names no device.
    if (index + 1 >= argc) {
        ShowHelp();
        return 1;
    }
    // Takes names up to the end or to the next argument that starts with '-'. Here '/' does not
    // mark an option: such an argument is read as a device name. Names before an unknown one stay
    // in the list.
    for (int i = index + 1; i < argc && argv[i] != nullptr; ++i) {
        const char* word = argv[i];
        if (word[0] == '-')
            return 0;
        ModuleType type = ModuleType::None;
        if (!ModuleTypeHelper::TryParse(word, type)) {
            std::cout << "Unknown device " << word << "\n";
            return ShowDeviceSyntax();
        }
        list.push_back(type);
    }
    return 0;
}

// --- Set-up and life cycle ---

std::unique_ptr<Communication::IBus> Application::CreateBus()
{
    constexpr uint16_t Any = 0xFFFF;
    return _usb ? Communication::IBus::CreateUsb(Any, Any) : Communication::IBus::CreateFake(Any, Any);
}

int Application::Initialize()
{
    // Both refusals come before the terminal, web server, controller and bus are touched, so there
    // is nothing to undo.
    const int parsed = Parse();
    if (parsed != 0)
        return parsed;
    if (_optionsRefused)
        return 1;
    InitializeTerminal();
    // Must precede IController::Create, which takes the server.
    if (_applicationWebServer)
        InitializeWebServer();
    // The old controller goes first: its end clears the framework's logger holder.
    _controller.reset();
    _controller = IController::Create(_logger, _testDriver, _webServer, Version::Zero(), Version::Zero());
    _modules = std::make_unique<Modules>(*_controller);
    if (_webServer) {
        InitializeInfoServices();
        InitializeDesignServices();
    }
    // The constructor set the filtering options before there was a controller, so they reach it
    // only through this call.
    UpdateFiltering();
    // The old bus is destroyed before the new one is created; a plain assignment would have both
    // exist for a moment.
    _bus.reset();
    _bus = CreateBus();
    InitializeController();
    // Both handlers are in place before the bus is initialized and before Run starts the
    // controller, so a module reported by either step is seen.
    _controller->Connected() += [this](const std::shared_ptr<Module>& module) { OnModuleConnected(module); };
    _controller->Disconnected() += [](const std::shared_ptr<Module>&) { --_moduleCount; };
    _bus->Initialize();
    return 0;
}

void Application::InitializeController()
{
    _controller->SetBlinkInterval(_blinkInterval);
    // A device list replaces the default filter and is not combined with it: with "device A" the
    // type alone decides, and AcceptRecognized's state test is not applied.
    IController::Filter filter = _accept;
    if (!_wantedType.empty() || !_rejectType.empty())
        filter = &Application::AcceptWanted;
    _controller->ProtectedInitialize(*_bus, filter, _decorate, _configure);
}

// Run's thread holds the pass lock for all its work and gives it up only while it waits, in Pause
// or around WaitInputEvents. A Stop from another thread gets in at those points, so it does not
// meet a half-done pass.
void Application::LockPass()
{
    // A stop signal taken on this thread while it holds the lock would wait
    // for a stop that cannot begin: it stays pending until UnlockPass, or goes
    // to another thread.
    SignalStopper::BlockStopSignals(&_passSignalMask);
    _passMutex.Lock();
    // Set after the lock is taken and cleared before it is released, so true implies that Run's
    // thread really holds it.
    _runHoldsPass.store(true);
}

void Application::UnlockPass()
{
    _runHoldsPass.store(false);
    _passMutex.Unlock();
    // Comes last, so that a stop signal that was pending is delivered when the lock is already
    // free.
    pthread_sigmask(SIG_SETMASK, &_passSignalMask, nullptr);
}

// Both tests are needed: the thread test keeps another thread from taking Run's lock for its own,
// and the flag tells whether Run's thread holds it right now or is inside a wait.
bool Application::RunHoldsPass() const
{
    return _runThread.load() == std::this_thread::get_id() && _runHoldsPass.load();
}

// Holds the pass lock from start to end except in the waits. It returns Initialize's result if
// that refuses, otherwise _exitCode, which becomes -1 when set-up, the loop or the controller's
// stop throws.
int Application::Run()
{
    _runThread.store(std::this_thread::get_id());
    LockPass();
    // Usable only inside a catch block, where std::current_exception has an exception to return.
    const auto logCurrent = [this] {
        if (_logger != nullptr)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
    };
    try {
        // Refused options (an unknown device, a list without a value) end
        // the run with Initialize's nonzero result as the exit status.
        if (const int refused = Initialize(); refused != 0) {
            ORU_LOG_ERROR(_logger, "cannot initialize controller");
            UnlockPass();
            _runThread.store(std::thread::id());
            return refused;
        }
        // The stop flag may already be set, by a Stop before Run or by a hook during Initialize.
        // Then the controller is not started and control falls through to the shut-down.
        if (!_stop.load())
            Banner();
        if (!_stop.load()) {
            _controller->Start();
            SetLogLevel(_runLogLevel);
            Started();
            // Called for its log messages: an old module is reported but stays accepted.
            for (const std::shared_ptr<Module>& module : AcceptedModules())
                CheckRecent(*module->GetInformation());
        }
        while (!_stop.load())
            Idle();
    } catch (...) {
        _exitCode = -1;
        logCurrent();
    }

    // Leaves _controller null, so a Stop that is waiting for the pass lock finds no controller to
    // write to once it gets in.
    std::unique_ptr<IController> controller = std::move(_controller);
    if (controller) {
        // Also after an exception, so that the waiter threads end.
        _stop.store(true);
        try {
            // Caught separately, so that a failing stop does not skip the joining and clearing
            // below.
            controller->Stop();
        } catch (...) {
            _exitCode = -1;
            logCurrent();
        }
        // Each waiter thread owns a reference to its module. Joining the waiters and clearing the
        // list drops the application's references before the controller is destroyed.
        JoinWaiters();
        {
            MutexLock lock(_modulesMutex);
            _acceptedModules.clear();
        }
        controller.reset();
    }
    UnlockPass();
    _runThread.store(std::thread::id());
    return _exitCode;
}

// One pass of the main loop: at most one key, then the modules' input events, then the changed
// outputs. The stop flag is tested again after each step that can set it or let another thread in.
void Application::Idle()
{
    if (_stop.load())
        return;
    bool read = false;
    // Asked first because getc would block the whole loop while no key is waiting.
    if (IsKeyPressed()) {
        // The stream's end-of-file mark would hide bytes that arrived since.
        std::clearerr(stdin);
        const int key = std::getc(stdin);
        // End of input is no key: the keys read so far count as released.
        if (key != EOF) {
            read = true;
            _pressedKeys.push_back(key);
            OnKeyPressed(key);
        }
    }
    // The terminal reports no key release, so a pass without a byte counts as one for all keys
    // collected so far. With 'a' and 'b' read in two passes, the third, empty pass releases 'a'
    // and then 'b'. A repeating key is listed once per byte.
    if (!read) {
        for (const int key : _pressedKeys)
            OnKeyReleased(key);
        _pressedKeys.clear();
    }
    if (_stop.load())
        return;

    // False when Idle is called outside Run; then there is no pass lock to give up around the
    // waits.
    const bool holds = RunHoldsPass();
    if (_threaded) {
        if (_inputPending.load()) {
            // The module found as "Dial" has its events handled ahead of the others; if it is also
            // an accepted module, the loop below calls it again.
            if (const std::shared_ptr<Module> dial = _modules->FindModule(std::string_view("Dial")))
                dial->ProcessInputEvents();
            for (const std::shared_ptr<Module>& module : AcceptedModules())
                module->ProcessInputEvents();
        }
        Pause();
    } else {
        // Without waiter threads this loop does the waiting, one module after the other: three
        // silent modules can hold up a pass, and so the next key, for 3 x 2000 ms. The pass lock
        // is free during each wait, so another thread's Stop need not sit it out.
        for (const std::shared_ptr<Module>& module : AcceptedModules()) {
            if (holds)
                UnlockPass();
            const bool pending = module->WaitInputEvents(WaitMilliseconds);
            if (holds)
                LockPass();
            if (_stop.load())
                return;
            if (pending)
                module->ProcessInputEvents();
        }
    }
    // After a stop the changes have already been written by StopSteps.
    if (!_stop.load())
        _controller->WriteModified();
}

void Application::Pause()
{
    // Stop from another thread comes in here.
    const bool holds = RunHoldsPass();
    if (holds)
        UnlockPass();
    // usleep counts in microseconds, and so does the "delay" option: 10000 pauses for 10 ms.
    usleep(_delay);
    if (holds)
        LockPass();
}

// The body of one waiter thread per accepted module. It only reports whether input is pending; the
// events themselves are processed by Idle on the main thread.
void Application::WaitForInput(const std::shared_ptr<Module>& module)
{
    // Keeps stop signals off the waiter threads; the block applies to the calling thread, so each
    // waiter has to make this call itself.
    SignalStopper::BlockStopSignals();
    // A module that stopped (removed from the bus) returns from every wait at
    // once: its waiter ends instead of spinning.
    while (!_stop.load() && module->GetRunState() != Module::Stopped)
        _inputPending.store(module->WaitInputEvents(WaitMilliseconds));
}

// Can be called on Run's thread or another. Taking the lock again on Run's thread would make it
// wait for itself, hence the test; another thread waits here for the next pause of the main loop.
void Application::Stop()
{
    // On the thread of Run the pass lock is already held (a key, a hook).
    if (RunHoldsPass()) {
        StopSteps();
        return;
    }
    MutexLock lock(_passMutex);
    StopSteps();
}

// The caller holds the pass lock. The order matters: the Stopping hook can still change outputs,
// WriteModified sends them, and only then are the loops and modules stopped.
void Application::StopSteps()
{
    Stopping();
    ORU_LOG_DEBUG(_logger, "Stopping " << _name);
    if (_controller)
        _controller->WriteModified();
    // Set before the modules are stopped, so that a waiter woken by its module's stop sees the
    // flag and ends.
    _stop.store(true);
    for (const std::shared_ptr<Module>& module : AcceptedModules())
        module->Stop();
    JoinWaiters();
}

// Must not run on a waiter thread, which would wait for its own end. A second call finds an empty
// list and returns at once.
void Application::JoinWaiters()
{
    std::vector<std::future<void>> futures;
    {
        MutexLock lock(_modulesMutex);
        // Taken out under the lock but waited for outside it, so that other threads can use the
        // module lists meanwhile.
        futures.swap(_waiterFutures);
    }
    // Each future's end waits for its thread; exceptions stay unread.
    futures.clear();
}

// Returns a copy, so callers can loop over it and call into modules without the lock while others
// connect. The shared pointers keep the modules alive; a module added later appears in the next
// call.
std::vector<std::shared_ptr<Module>> Application::AcceptedModules() const
{
    MutexLock lock(_modulesMutex);
    return _acceptedModules;
}

// --- Hooks ---

void Application::Banner()
{
    ORU_LOG_INFO(_logger, _name << " sample ready " << (_usb ? "tessolan" : "fake")
                                << " mode\nPress Escape to stop application.");
}

void Application::OnError(Module& module, int code)
{
    ORU_LOG_DEBUG(_logger, module.GetShortName() << " module error " << code);
}

void Application::OnDisconnected(Module& module)
{
    ORU_LOG_DEBUG(_logger, module.GetShortName() << " module disconnected.");
}

void Application::OnReady(Module& module)
{
    LogModule(module, Level::Debug);
}

void Application::InitializeTerminal()
{
    DisableCanonicalTerminalMode(false);
}

// --- Terminal and keyboard ---

int Application::SetTerminalMode(unsigned set, unsigned mask)
{
    // A zero c_iflag is taken to mean that no settings were read. The copy is made once, so later
    // mode changes do not rewrite it while the signal handler may be reading it.
    if (_savedTerminal.c_iflag != 0 && !signalTerminalSaved.load()) {
        signalTerminal = _savedTerminal;
        signalTerminalSaved.store(true);
    }
    termios mode = _savedTerminal;
    // Starts from the saved flags each time, not the current ones, so successive mode changes do
    // not add up: mask chooses which saved bits survive, set adds new ones.
    mode.c_lflag = static_cast<tcflag_t>(set | (mask & _savedTerminal.c_lflag));
    return tcsetattr(fileno(stdin), TCSANOW, &mode);
}

int Application::DisableCanonicalTerminalMode(bool echo)
{
    const unsigned set = echo ? (ECHO | ECHONL) : 0u;
    // Without ICANON a key arrives at once instead of after Enter. ISIG is left as saved, so
    // Ctrl+C can still raise its signal.
    const unsigned mask = ~static_cast<unsigned>(ICANON | ECHO | ECHONL | IEXTEN);
    return SetTerminalMode(set, mask);
}

void Application::FinalizeTerminal()
{
    // Drops keys typed but not read, so that they do not end up as input to the shell after the
    // program ends.
    tcflush(fileno(stdin), TCIOFLUSH);
    // Stops at the end of input, which stays readable for ever.
    while (IsKeyPressed() && std::getc(stdin) != EOF) {
    }
    std::clearerr(stdin);
    if (_savedTerminal.c_iflag != 0)
        tcsetattr(fileno(stdin), TCSANOW, &_savedTerminal);
    signalTerminalSaved.store(false);
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

// The zero timeout makes select a mere poll. End of input also counts as readable, so callers must
// still check getc for EOF; an error counts as no key.
bool Application::IsKeyPressed()
{
    fd_set input;
    FD_ZERO(&input);
    FD_SET(fileno(stdin), &input);
    timeval none{0, 0};
    return select(fileno(stdin) + 1, &input, nullptr, nullptr, &none) > 0;
}

void Application::Clear()
{
    std::cout.flush();
    // Terminal escape sequences: reset, clear the screen, and move the cursor to row 1, column 1.
    std::printf("\033c\033[2J\033[1;1H");
}

void Application::OnKeyPressed(int key)
{
    // The tracing keys come first; a key used there does not reach the switch below.
    if (OnLogKeyPressed(key))
        return;
    switch (key) {
    case 27:
        // Escape. This normally runs on Run's thread inside Idle, where Stop sees that the pass
        // lock is already held.
        Stop();
        break;
    case ',':
    case '/':
    case '?':
    case 'I':
    case 'i':
        Clear();
        ShowHelp();
        break;
    case 'C':
    case 'c':
        Clear();
        break;
    case 'F':
    case 'f':
        // The lever state decides for both filters: with lever on and dial off, one press turns
        // both off.
        SetFiltering(!_leverFiltering);
        break;
    default:
        break;
    }
}

// Returns true when the key was used. The keys act only while some packet flag is set, so toggling
// the last flag off also switches them off, the level keys included.
bool Application::OnLogKeyPressed(int key)
{
    if (_packetLoggerFlags == PacketLoggerFlags::None)
        return false;
    PacketLoggerFlags flags = _packetLoggerFlags;
    switch (key) {
    case 'd':
    case 'D':
        flags = Toggle(flags, PacketLoggerFlags::Data);
        break;
    case 'e':
    case 'E':
        flags = Toggle(flags, PacketLoggerFlags::Elapsed);
        break;
    case 'h':
    case 'H':
        flags = Toggle(flags, PacketLoggerFlags::Handle);
        break;
    case 'n':
    case 'N':
        flags = Toggle(flags, PacketLoggerFlags::NewNotifications);
        break;
    case 'p':
    case 'P':
        flags = Toggle(flags, PacketLoggerFlags::Protocol);
        break;
    case 'r':
    case 'R':
        flags = Toggle(flags, PacketLoggerFlags::Read);
        break;
    case 't':
    case 'T':
        flags = Toggle(flags, PacketLoggerFlags::Timeout);
        break;
    case 'w':
    case 'W':
        flags = Toggle(flags, PacketLoggerFlags::Write);
        break;
    case 'L':
        IncrementLogLevel(10);
        break;
    case 'l':
        IncrementLogLevel(-10);
        break;
    default:
        return false;
    }
    // For the level keys the flags are unchanged, and this call returns without doing anything.
    SetCommunicationFlags(flags);
    return true;
}

void Application::ShowHelp()
{
    // Level names are looked up by the level's value divided by ten, so a value of 20 gives index
    // 2; without a logger the index is 10.
    const unsigned index = _logger != nullptr ? static_cast<unsigned>(_logger->GetLevel()) / 10 : 10;
    std::cout << "On connected keyboard press:\n  ? or I to display this help again\n  c to clear text\n"
                 "  l L to increment/decrement the logging level "
              << Oru::Wy::Core::LoggerLevelHelper::GetString(index) << std::endl;
    const PacketLoggerFlags flags = _packetLoggerFlags;
    if (flags == PacketLoggerFlags::None)
        return;
    using Communication::HasAny;
    std::cout << std::boolalpha << "  h : toggle device handle logging " << HasAny(flags, PacketLoggerFlags::Handle)
              << "\n  w : toggle written packets logging " << HasAny(flags, PacketLoggerFlags::Write)
              << "\n  r : toggle receive packets logging " << HasAny(flags, PacketLoggerFlags::Read)
              << "\n  d : toggle data logging " << HasAny(flags, PacketLoggerFlags::Data)
              << "\n  e : toggle elapsed time logging " << HasAny(flags, PacketLoggerFlags::Elapsed)
              << "\n  p : toggle protocol logging " << HasAny(flags, PacketLoggerFlags::Protocol)
              << "\n  n : toggle notifications logging "
              << HasAny(flags, PacketLoggerFlags::NewNotifications | PacketLoggerFlags::AllNotifications)
              << "\n  t : toggle timeout logging " << HasAny(flags, PacketLoggerFlags::Timeout) << "\n";
}

int Application::ShowDeviceSyntax()
{
    std::cout << "to accept specific modules, use device X Y\nto reject specific modules, use reject X Y\n"
                 "valid device names first letter, long name or alias:\n";
    for (const ModuleType type :
         {ModuleType::A_10Buttons, ModuleType::G_10ButtonsV2, ModuleType::B_7Buttons, ModuleType::C_TBar,
          ModuleType::D_Jog, ModuleType::E_10Buttons, ModuleType::F_4Buttons}) {
        std::cout << ModuleTypeHelper::ToLetter(type) << ' ' << std::left << std::setw(15)
                  << ModuleTypeHelper::ToString(type) << ModuleTypeHelper::ToAlias(type) << std::endl;
    }
    // Nonzero, so that AddDevices can return it directly as its refusal of an unknown name.
    return 1;
}

void Application::DeactivateOledBlinking()
{
    std::cout << "call::DeactivateOledBlinking()\n";
    // InitializeController passes the interval on, so a call after that has no effect on the
    // running controller. On the command line a later "blink" with a number overrides it.
    _blinkInterval = 0xFFFF;
}

// --- Logger and packet tracing ---

void Application::InitializeLogger()
{
    // Kept until the logger has been fetched, since there is nothing to report it through before.
    std::string warning;
    if (!_loggingConfiguration.empty()) {
        std::ifstream file(_loggingConfiguration);
        if (!file) {
            warning = "Cannot open logging configuration file " + _loggingConfiguration;
            _loggingConfiguration.clear();
        }
    }
    _logger = Oru::Wy::Core::LoggingManager::GetLoggerPtr("main");
    if (_logger != nullptr) {
        ORU_LOG_DEBUG(_logger, "Starting " << _name);
        if (!warning.empty())
            ORU_LOG_WARNING(_logger, warning);
    }
}

void Application::SetLogLevel(Level level)
{
    if (_logger == nullptr || _logger->GetLevel() == level)
        return;
    std::cout << "Log level: " << static_cast<int>(level) << std::endl;
    _logger->SetLevel(level);
}

void Application::IncrementLogLevel(int delta)
{
    if (_logger == nullptr)
        return;
    // Clamped, so that repeated presses stop at Trace or Error.
    const int level = std::clamp(static_cast<int>(_logger->GetLevel()) + delta, static_cast<int>(Level::Trace),
                                 static_cast<int>(Level::Error));
    SetLogLevel(static_cast<Level>(level));
}

void Application::SetCommunicationFlags(PacketLoggerFlags flags)
{
    if (flags == _packetLoggerFlags)
        return;
    ORU_LOG_INFO(_logger, "Communication flags: " << Communication::PacketLoggerFlagsHelper::ToString(flags));
    _packetLoggerFlags = flags;
    // Each wrapper got its flags when it was created, so the existing ones are updated one by one;
    // modules that connect later get the new flags through LogPacket.
    for (const std::shared_ptr<Module>& module : AcceptedModules()) {
        if (auto* trace = dynamic_cast<Communication::PacketToStream*>(&module->GetCommunication()))
            trace->SetFlags(flags);
    }
}

void Application::LogPacket(std::unique_ptr<Communication::ICommunication>& communication)
{
    // The wrapper takes ownership of the given communication and then replaces it in the caller's
    // pointer, so the module's traffic passes through the logger.
    communication = std::make_unique<Communication::PacketLogger>(std::move(communication), _logger,
                                                                  _packetLoggerFlags, _packetLogLevel);
}

// Reads the TracerPid entry that Linux keeps for the process: 0 means that no process is tracing
// it. A failure to open, read or find the entry counts as no debugger.
bool IsDebuggerPresent()
{
    const int file = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    // Room for 1024 bytes and the terminating zero that strstr needs.
    char text[1025];
    const ssize_t size = read(file, text, sizeof text - 1);
    close(file);
    if (size <= 0)
        return false;
    text[size] = '\0';
    const char* found = std::strstr(text, "TracerPid:");
    if (found == nullptr)
        return false;
    // strtol skips the white space after the colon, so an entry with 1234 gives true and one with
    // 0 gives false.
    return std::strtol(found + std::strlen("TracerPid:"), nullptr, 10) != 0;
}

// --- Modules ---

bool Application::AcceptRecognized(const ModuleInformation& information)
{
    if (information.GetState() == ModuleState::Recognized)
        return true;
    ORU_LOG_DEBUG(_logger, information.GetName() << " not ready, state = " << static_cast<int>(information.GetState()));
    return false;
}

bool Application::AcceptWanted(const ModuleInformation& information)
{
    const ModuleType type = information.GetType();
    // Rejection is tested first and wins: "device A C" with "reject C" accepts only A.
    if (std::find(_rejectType.begin(), _rejectType.end(), type) != _rejectType.end())
        return false;
    return _wantedType.empty() || std::find(_wantedType.begin(), _wantedType.end(), type) != _wantedType.end();
}

bool Application::AcceptFirst(const ModuleInformation& /*information*/)
{
    // fetch_add returns the count before the addition, in one atomic step, so two simultaneous
    // calls cannot both see 0.
    return _moduleCount.fetch_add(1) == 0;
}

void Application::OnModuleConnected(const std::shared_ptr<Module>& module)
{
    // A module that the hook declines is neither listed nor given handlers or a waiter thread.
    if (!OnConnected(module))
        return;
    {
        MutexLock lock(_modulesMutex);
        _acceptedModules.push_back(module);
    }
    module->OnError += [this](Module& reporting, int code) { OnError(reporting, code); };
    module->OnReady += [this](Module& ready) { OnReady(ready); };
    module->OnDisconnected += [this](Module& gone) { OnDisconnected(gone); };
    if (module->Has<Features::OledFeature>())
        module->Get<Features::OledFeature>().SetIconsOffset(static_cast<uint16_t>(_iconsOffset));
    if (_threaded) {
        // launch::async forces a thread of its own; a deferred task would run only once somebody
        // waited for it. The captured pointer keeps the module alive until its waiter ends.
        std::future<void> waiter = std::async(std::launch::async, [this, module] { WaitForInput(module); });
        MutexLock lock(_modulesMutex);
        // The future has to be stored: the destructor of a future from std::async waits for its
        // task, so dropping it here would block this callback until the module stops.
        _waiterFutures.push_back(std::move(waiter));
    }
}

bool Application::CheckRecent(const ModuleInformation& information)
{
    if (information.GetState() != ModuleState::Available)
        return false;
    const std::string text = information.GetHardwareVersion();
    unsigned parts[4] = {0, 0, 0, 0};
    const int read = std::sscanf(text.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    const Version hardware = read < 2 ? Version::Zero() : Version(parts[0], parts[1], parts[2], parts[3]);
    if (hardware < _minimumHardwareVersion) {
        ORU_LOG_DEBUG(_logger, information.GetName() << " too old hardware " << text << " wanted "
                                                     << _minimumHardwareVersion);
        return false;
    }
    const Version software = information.GetSoftwareVersion();
    if (software < _minimumSoftwareVersion) {
        ORU_LOG_DEBUG(_logger, information.GetName() << " too old firmware " << software << " wanted "
                                                     << _minimumSoftwareVersion);
        return false;
    }
    return true;
}

void Application::LogModule(const Module& module, Level level) const
{
    // Tested before the text is built, so that a suppressed message costs next to nothing.
    if (_logger == nullptr || static_cast<int>(level) < static_cast<int>(_logger->GetLevel()))
        return;
    std::ostringstream text;
    text << module.GetHandle() << ' ' << module.GetShortName() << ' ';
    Log(text, *module.GetInformation());
    _logger->Log(level, text.str(), __FILE__, __LINE__);
}

std::ostream& Log(std::ostream& stream, const ModuleInformation& information)
{
    stream << information.GetName();
    const int state = static_cast<int>(information.GetState());
    // Up to Recognized only the name is written. A state above Flashing is printed as "Unknown"
    // instead of being looked up.
    if (state > static_cast<int>(ModuleState::Recognized)) {
        stream << " serial:" << information.GetSerial() << " firmware:" << information.GetSoftwareVersion()
               << " hardware:" << information.GetHardwareVersion()
               << " state:" << (state > static_cast<int>(ModuleState::Flashing) ? "Unknown" : ModuleStateHelper::GetString(state));
    }
    return stream;
}

// --- Value filters and icons offset ---

void Application::SetFiltering(bool on)
{
    // Skipped only if both filters already have the wanted state; otherwise both are set first and
    // the controller is updated once.
    if (_leverFiltering == on && _dialFiltering == on)
        return;
    ORU_LOG_INFO(_logger, "Set lever and dial filtering " << (on ? "ON" : "OFF"));
    _leverFiltering = on;
    _dialFiltering = on;
    UpdateFiltering();
}

void Application::SetLeverFiltering(bool on)
{
    if (_leverFiltering == on)
        return;
    _leverFiltering = on;
    UpdateFiltering();
}

void Application::SetDialFiltering(bool on)
{
    if (_dialFiltering == on)
        return;
    _dialFiltering = on;
    UpdateFiltering();
}

void Application::UpdateFiltering()
{
    // Before Initialize the settings are just remembered; Initialize calls this again once the
    // controller exists.
    if (!_controller)
        return;
    // An empty pointer is passed when filtering is off. Both filters are handed over anew on each
    // call, even if only one setting changed.
    _controller->SetLeverFilter(_leverFiltering ? std::make_shared<LeverFilterProvider>()
                                                : std::shared_ptr<IValueFilterProvider>());
    _controller->SetDialFilter(_dialFiltering ? std::make_shared<DialFilterProvider>()
                                              : std::shared_ptr<IValueFilterProvider>());
}

void Application::SetIconsOffset(int offset)
{
    if (offset == _iconsOffset)
        return;
    // Stored as well as sent, because OnModuleConnected applies it to modules that connect later.
    _iconsOffset = offset;
    UpdateIconsOffset();
    ORU_LOG_INFO(_logger, "Set icons offset " << offset);
}

void Application::UpdateIconsOffset()
{
    if (!_controller)
        return;
    for (const std::shared_ptr<Module>& module : AcceptedModules()) {
        if (module->Has<Features::OledFeature>())
            module->Get<Features::OledFeature>().SetIconsOffset(static_cast<uint16_t>(_iconsOffset));
    }
}

// --- The application's own web server ---
// Each bundle is added once, unless the server already answers its marker route.

void Application::InitializeWebServer()
{
    PRECONDITION(!_webServer);
    // Created before the server and the bundles, which take it by reference, and kept until the
    // destructor has removed them.
    _responseFactory = std::make_shared<Communication::ResponseFactory>();
    _webServer = Communication::IWebServer::Create(*_responseFactory, _logger);
    _webServer->Initialize(_webPort, ::DefaultWebDirectory);
    _webServer->AddDefaultRoutes();
    if (!_webServer->HasUri("/versions")) {
        _publicServices = Communication::PublicWebServicesFactory(*_responseFactory, _logger).Create();
        _publicServices->AddRoutes(*_webServer, "");
    }
}

// Separate from InitializeWebServer because of the order of creation: the controller needs the
// server, the module lookup needs the controller, and this bundle needs the lookup.
void Application::InitializeInfoServices()
{
    if (!_webServer->HasUri("/controller/modules")) {
        _infoServices = Communication::InfoWebServicesFactory(*_responseFactory, *_modules, _logger).Create();
        _infoServices->AddRoutes(*_webServer, "");
    }
}

// Needs the module lookup too, so it can run only after Initialize has created _modules.
void Application::InitializeDesignServices()
{
    if (!_webServer->HasUri("/controller/palette")) {
        _designServices = Communication::DesignWebServicesFactory(*_responseFactory, *_modules, _logger).Create();
        _designServices->AddRoutes(*_webServer, "");
    }
}

} // namespace Oru::DevireController::Sample
