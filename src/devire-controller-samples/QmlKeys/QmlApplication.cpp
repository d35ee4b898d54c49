// The QML keys sample's life cycle, input polling, stop and signals, module handling and text handlers.
#include "QmlApplication.h"

#include "Common/LogId.h"
#include "Common/SignalStopper.h"

#include "Oru/DevireController/Communication/PacketLogger.h"
#include "Oru/DevireController/Communication/PacketToStream.h"
#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/ModuleState.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"
#include "Oru/Wy/Core/Version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QMetaObject>
#include <QQmlContext>
#include <QTimerEvent>
#include <QUrl>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <iostream>
#include <sstream>

// The window's resources live in a static library: registered by name.
static void InitializeQmlKeysResources()
{
    Q_INIT_RESOURCE(QmlKeys);
}

namespace Oru::DevireController::Sample {

using Features::SystemColor;
using Oru::Wy::Core::MutexLock;

uint16_t QmlApplication::_wantedType = 0xFFFF;
std::atomic<int> QmlApplication::_moduleCount{0};
Oru::Wy::Core::Mutex QmlApplication::_instanceMutex;
QmlApplication* QmlApplication::_instance = nullptr;

namespace {

// One wait for a module's input. The module reads a notification only when
// the wait leaves it the period it asked for (at most 100 ms) plus 2 ms; a
// shorter wait would serve its task queue and never read a notification. The
// wait ends after one read, so a module thread still sees the stop flag
// within about one notification period.
constexpr int PollMilliseconds = 103;
// Stops the controller's blink updater.
constexpr uint16_t NoBlinking = 0xFFFF;
// A removed module answers every wait at once: its thread sleeps this long instead.
constexpr int StoppedPollMilliseconds = 20;
// The no-threads timer: the main thread waits between passes instead of spinning.
constexpr int TimerMilliseconds = 1;
// The key echo of KeyEvent lights LEDs.
bool _leds = true;

// The version's four parts in lower-case hexadecimal without leading zeros, joined by dots.
std::string HexVersion(const Oru::Wy::Core::Version& version)
{
    std::ostringstream text;
    text << std::hex;
    for (int i = 0; i < 4; ++i)
        text << (i > 0 ? "." : "") << version.GetPart(i);
    return text.str();
}

std::string StateName(int state)
{
    if (state < 0 || state > static_cast<int>(ModuleState::Flashing))
        state = 0;
    return ModuleStateHelper::GetString(state);
}

// The previous argument count, once no application exists; the check
// comes before the Qt application is built, since a second one would take
// over the process-wide state of the first.
int& CheckedArgumentCount(int& argc, bool exists)
{
    const bool _instance = exists;
    PRECONDITION(!_instance);
    return argc;
}

} // namespace

void MicroSleep(int microseconds)
{
    usleep(static_cast<useconds_t>(microseconds));
}

bool QmlApplication::HasInstance()
{
    MutexLock lock(_instanceMutex);
    return _instance != nullptr;
}

QmlApplication::QmlApplication(int& argc, char** argv)
    : QGuiApplication(CheckedArgumentCount(argc, HasInstance()), argv),
      _info(new MessageViewModel("modules", this)), _message(new MessageViewModel("press a key", this)),
      _lever(new MessageViewModel("lever", this)), _dial(new MessageViewModel("dial", this))
{
    {
        MutexLock lock(_instanceMutex);
        PRECONDITION(!_instance);
        _instance = this;
    }
    InitializeLogger();
    InitializeQmlKeysResources();
    QQmlContext* context = _engine.rootContext();
    context->setContextProperty("view", this);
    context->setContextProperty("info", _info);
    context->setContextProperty("message", _message);
    context->setContextProperty("lever", _lever);
    context->setContextProperty("dial", _dial);
    // The controls style of the window's own resources.
    qputenv("QT_QUICK_CONTROLS_CONF", ":/qml/qtquickcontrols2.conf");
    _engine.setBaseUrl(QUrl("qrc:/qml/"));
    _engine.load(QUrl("main.qml"));
}

QmlApplication::~QmlApplication()
{
    {
        MutexLock lock(_instanceMutex);
        _instance = nullptr;
    }
    Stop();
    {
        MutexLock lock(_modulesMutex);
        _threads.clear();
    }
    // Posted processing and set-up hold module shares: they go before the controller and the bus.
    removePostedEvents(this, QEvent::MetaCall);
    {
        MutexLock lock(_postedMutex);
        _pendingInput.clear();
        _arrivals.clear();
    }
    try {
        if (_controller)
            _controller->Finalize();
    } catch (const std::exception& e) {
        if (_logger != nullptr)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, e, __FILE__, __LINE__);
    }
    {
        MutexLock lock(_modulesMutex);
        _modules.clear();
    }
    _controller.reset();
    _bus.reset();
}

int QmlApplication::Run()
{
    Oru::Wy::Core::ILogger* logger = Logger::GetInstance();

    QCommandLineParser parser;
    const QCommandLineOption noThreads("nothreads", QCoreApplication::translate("main", "Execute without threads"));
    parser.addOption(noThreads);
    parser.parse(arguments());
    if (parser.isSet(noThreads)) {
        ORU_LOG_INFO(logger, "Running with threads disabled");
        _useThreads = false;
        _pollTimer = startTimer(TimerMilliseconds, Qt::CoarseTimer);
    } else {
        ORU_LOG_INFO(logger, "Running with threads enabled");
    }

    try {
        Initialize();
    } catch (...) {
        if (logger != nullptr)
            Oru::Wy::Core::ExceptionLogger::LogStack(*logger, std::current_exception(), __FILE__, __LINE__);
        return -1;
    }

    int result = 0;
    std::unique_ptr<IController> controller;
    try {
        _controller->Start();
        result = exec();
        controller = std::move(_controller);
        controller->Stop();
        _bus->Finalize();
        controller.reset();
    } catch (...) {
        controller.reset();
        if (logger != nullptr)
            Oru::Wy::Core::ExceptionLogger::LogStack(*logger, std::current_exception(), __FILE__, __LINE__);
    }
    return result;
}

int QmlApplication::Initialize()
{
    connect(this, &QCoreApplication::aboutToQuit, this, &QmlApplication::OnAboutToQuit);
    connect(this, &QmlApplication::KeyPressed, this, &QmlApplication::OnKeyPressed, Qt::DirectConnection);
    connect(this, &QmlApplication::KeyReleased, this, &QmlApplication::OnKeyReleased, Qt::DirectConnection);
    connect(this, &QmlApplication::LeverChanged, this, &QmlApplication::OnLeverChanged, Qt::DirectConnection);
    connect(this, &QmlApplication::DialChanged, this, &QmlApplication::OnDialChanged, Qt::DirectConnection);
    InitializeSignalHandler();
    _controller = IController::Create(_logger, false, nullptr, Oru::Wy::Core::Version::Zero(),
                                      Oru::Wy::Core::Version::Zero());
    _bus = CreateBus();
    InitializeController();
    _controller->Connected() += [this](const std::shared_ptr<Module>& module) { OnModuleConnected(module); };
    _controller->Disconnected() += [](const std::shared_ptr<Module>&) { --_moduleCount; };
    _bus->Initialize();
    UpdateModuleList(false);
    return 0;
}

std::unique_ptr<Communication::IBus> QmlApplication::CreateBus()
{
    constexpr uint16_t Vendor = 0x04D8;
    constexpr uint16_t Any = 0xFFFF;
    return _useUsb ? Communication::IBus::CreateUsb(Vendor, Any) : Communication::IBus::CreateFake(Any, Any);
}

void QmlApplication::InitializeController()
{
    // No LED of this program blinks (colour and alternate colour are always
    // the same), and a blink step would write every listed module from main
    // and wait for each, also for a module that no thread dispatches yet (a
    // later arrival whose set-up is still posted) or ever (one not taken).
    _controller->SetBlinkInterval(NoBlinking);
    IController::Filter filter = _accept;
    if (_wantedType != 0xFFFF)
        filter = &QmlApplication::AcceptWanted;
    _controller->ProtectedInitialize(*_bus, filter, _decorate, _configure);
}

void QmlApplication::InitializeLogger()
{
    _logger = Oru::Wy::Core::LoggingManager::GetLoggerPtr("main");
}

// --- Stop and signals ---

void QmlApplication::Stop()
{
    ORU_LOG_INFO(_logger, "QmlApplication::Stopping...");
    _stopThreads.store(true);
    std::vector<QSharedPointer<QThread>> threads;
    {
        MutexLock lock(_modulesMutex);
        _stopping = true;
        threads = _threads;
    }
    for (const QSharedPointer<QThread>& thread : threads) {
        thread->quit();
        thread->wait();
    }
    {
        // The ended threads' last step (see WaitForInput).
        MutexLock lock(_modulesMutex);
    }
    ORU_LOG_INFO(_logger, "QmlApplication::Stopped.");
}

void QmlApplication::StopInstance()
{
    MutexLock lock(_instanceMutex);
    if (_instance != nullptr)
        _instance->Stop();
}

void QmlApplication::InitializeSignalHandler()
{
    SignalStopper::Start(&QmlApplication::StopInstance);
    struct sigaction action{};
    action.sa_handler = &QmlApplication::SignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void QmlApplication::SignalHandler(int sig)
{
    // Lock-free, so safe inside a handler.
    static std::atomic<bool> handling{false};
    if (handling.exchange(true))
        raise(sig);
    SignalStopper::Request();
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    // Blocked while this handler runs: the default action follows its return.
    raise(sig);
}

void QmlApplication::OnAboutToQuit()
{
    ORU_LOG_INFO(_logger, "aboutToQuit()");
    Stop();
}

// --- Input polling ---

void QmlApplication::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != _pollTimer) {
        QGuiApplication::timerEvent(event);
        return;
    }
    if (_useThreads)
        return;
    bool processed = false;
    for (const std::shared_ptr<Module>& module : TakenModules()) {
        if (module->WaitInputEvents(PollMilliseconds)) {
            module->ProcessInputEvents();
            processed = true;
        }
    }
    if (processed)
        WriteModified();
}

void QmlApplication::WriteModified()
{
    // The controller's own write would also wait for modules that nothing
    // dispatches (a later arrival before its thread starts, a module not
    // taken), up to the task wait each: only the taken modules are written.
    // The modules are kept until the waits end, since a write's future refers
    // to its module.
    const std::vector<std::shared_ptr<Module>> modules = TakenModules();
    try {
        std::vector<std::future<void>> futures;
        for (const std::shared_ptr<Module>& module : modules)
            module->WriteModified(futures);
        Module::WaitInOrder(futures);
    } catch (const std::exception& e) {
        if (_logger != nullptr)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, e, __FILE__, __LINE__);
    }
}

// --- Modules ---

void QmlApplication::OnModuleConnected(const std::shared_ptr<Module>& module)
{
    if (QThread::currentThread() == thread()) {
        ConnectModule(module);
        return;
    }
    {
        MutexLock lock(_modulesMutex);
        if (_stopping)
            return;
    }
    // The reporting thread may be a dispatcher that a write on main waits
    // for: the work is posted and never waited for.
    {
        MutexLock lock(_postedMutex);
        _arrivals.push_back(module);
    }
    QMetaObject::invokeMethod(this, "ConnectArrivals", Qt::QueuedConnection);
}

void QmlApplication::ConnectArrivals()
{
    std::vector<std::shared_ptr<Module>> arrivals;
    {
        MutexLock lock(_postedMutex);
        arrivals.swap(_arrivals);
    }
    for (const std::shared_ptr<Module>& module : arrivals)
        ConnectModule(module);
}

void QmlApplication::ProcessPendingInput()
{
    std::vector<std::shared_ptr<Module>> pending;
    {
        MutexLock lock(_postedMutex);
        pending.swap(_pendingInput);
    }
    if (pending.empty())
        return;
    for (const std::shared_ptr<Module>& module : pending)
        module->ProcessInputEvents();
    WriteModified();
}

void QmlApplication::ConnectModule(const std::shared_ptr<Module>& module)
{
    try {
        {
            MutexLock lock(_modulesMutex);
            if (_stopping)
                return;
        }
        if (!OnConnected(module))
            return;
        module->OnReady += [this](Module& ready) { OnReady(ready); };
        MutexLock lock(_modulesMutex);
        if (_stopping)
            return;
        _modules.push_back(module);
        if (_useThreads) {
            QSharedPointer<QThread> thread(new QThread(this));
            const std::weak_ptr<Module> weak = module;
            connect(
                thread.get(), &QThread::started, thread.get(), [this, weak] { WaitForInput(weak); },
                Qt::DirectConnection);
            _threads.push_back(thread);
            thread->start(QThread::InheritPriority);
        }
    } catch (...) {
        // The module is skipped; nothing may leave towards the bus's callback.
        if (_logger != nullptr)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
        return;
    }
    // The LEDs that OnConnected set.
    WriteModified();
}

void QmlApplication::WaitForInput(const std::weak_ptr<Module>& module)
{
    SignalStopper::BlockStopSignals();
    if (std::shared_ptr<Module> held = module.lock()) {
        ORU_LOG_INFO(_logger, held->GetId() << " Starting thread");
    }
    for (;;) {
        if (_stopThreads.load())
            break;
        std::shared_ptr<Module> held = module.lock();
        if (!held) {
            // Each line in one write: the other module threads write theirs meanwhile.
            std::cerr << "Module object no longer available\n" << std::flush;
            break;
        }
        if (held->WaitInputEvents(PollMilliseconds)) {
            {
                MutexLock lock(_postedMutex);
                _pendingInput.push_back(held);
            }
            QMetaObject::invokeMethod(this, "ProcessPendingInput", Qt::QueuedConnection);
        } else if (held->GetRunState() == Module::Stopped) {
            // A removed module answers every wait at once.
            MicroSleep(StoppedPollMilliseconds * 1000);
        }
    }
    std::cerr << "Stopping thread\n" << std::flush;
    // Ordered before Stop's return for the thread analysis, which cannot see QThread::wait.
    MutexLock lock(_modulesMutex);
    ++_endedThreads;
}

bool QmlApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    const bool hasLever = module->Has<Features::LeverFeature>();
    const bool hasDial = module->Has<Features::DialFeature>();
    if (hasLever) {
        Features::LeverFeature& lever = module->Get<Features::LeverFeature>();
        connect(
            &lever, &Features::LeverFeature::changed, &lever,
            [this](const Features::LeverEventArgs& args) { emit LeverChanged(args.position); }, Qt::DirectConnection);
        OnLeverChanged(lever.GetValue());
    }
    if (hasDial) {
        Features::DialFeature& dial = module->Get<Features::DialFeature>();
        connect(
            &dial, &Features::DialFeature::changed, &dial,
            // The connection lives as long as the feature, which the module
            // owns: a share of the module here would keep it alive for ever.
            [this](const Features::DialEventArgs& args) { emit DialChanged(args.value, args.brake); },
            Qt::DirectConnection);
    }
    if (!module->Has<Features::KeysFeature>()) {
        ORU_LOG_INFO(_logger, module->GetName());
        if (!hasLever && !hasDial)
            return false;
    } else {
        RegisterKeys(*module);
    }
    if (module->Has<Features::ILedsFeature>())
        module->Get<Features::ILedsFeature>().SetAll(SystemColor::Black);
    return true;
}

void QmlApplication::RegisterKeys(Module& module)
{
    Features::KeysFeature& keys = module.Get<Features::KeysFeature>();
    keys.SetNotificationPeriod(50);
    if (_logger != nullptr && static_cast<int>(_logger->GetLevel()) <= static_cast<int>(Level::Info)) {
        std::ostringstream text;
        LogId(text, module) << ' ' << module.GetName() << ' ' << keys.GetCount() << " keys.";
        _logger->Log(Level::Info, text.str(), __FILE__, __LINE__);
    }
    Module* const target = &module;
    connect(
        &keys, &Features::KeysFeature::pressed, &keys,
        [this, target](const Features::KeyEventArgs& args) {
            emit KeyPressed(args.key);
            if (target->Has<Features::ILedsFeature>()) {
                Features::ILedsFeature& leds = target->Get<Features::ILedsFeature>();
                const Features::ColorRgb white = leds.GetPalette()[SystemColor::White];
                leds.Set(args.key, white, white);
            }
        },
        Qt::DirectConnection);
    connect(
        &keys, &Features::KeysFeature::released, &keys,
        [this, target](const Features::KeyEventArgs& args) {
            emit KeyReleased(args.key);
            if (target->Has<Features::ILedsFeature>()) {
                Features::ILedsFeature& leds = target->Get<Features::ILedsFeature>();
                const Features::ColorRgb black = leds.GetPalette()[SystemColor::Black];
                leds.Set(args.key, black, black);
            }
        },
        Qt::DirectConnection);
}

void QmlApplication::OnReady(Module& module)
{
    if (_logger != nullptr && static_cast<int>(_logger->GetLevel()) <= static_cast<int>(Level::Info)) {
        const ModuleInformation& information = *module.GetInformation();
        std::ostringstream text;
        LogId(text, module) << ' ' << module.GetName() << " ver. " << HexVersion(information.GetSoftwareVersion())
                            << ' ' << StateName(static_cast<int>(information.GetState()));
        _logger->Log(Level::Info, text.str(), __FILE__, __LINE__);
    }
    UpdateModuleList(true);
}

void QmlApplication::UpdateModuleList(bool details)
{
    std::ostringstream text;
    for (const std::shared_ptr<Module>& module : *_controller) {
        text << module->GetHandle() << ' ' << module->GetShortName() << ' ' << module->GetName();
        if (details) {
            const ModuleInformation& information = *module->GetInformation();
            text << " ver. " << HexVersion(information.GetSoftwareVersion()) << ' '
                 << StateName(static_cast<int>(information.GetState()));
        }
        text << '\n';
    }
    _info->SetText(QString::fromStdString(text.str()));
}

std::vector<std::shared_ptr<Module>> QmlApplication::TakenModules() const
{
    MutexLock lock(_modulesMutex);
    return _modules;
}

std::vector<QSharedPointer<QThread>> QmlApplication::Threads() const
{
    MutexLock lock(_modulesMutex);
    return _threads;
}

// --- Text handlers and the colour button ---

void QmlApplication::SetMessage(const std::string& text)
{
    ORU_LOG_INFO(_logger, text);
    _message->SetText(QString::fromUtf8(text.c_str()));
}

void QmlApplication::OnKeyPressed(int index)
{
    SetMessage("Key " + std::to_string(index) + " pressed");
}

void QmlApplication::OnKeyReleased(int index)
{
    SetMessage("Key " + std::to_string(index) + " released");
}

void QmlApplication::OnLeverChanged(int value)
{
    _lever->SetText(QString("lever:%1").arg(value));
}

void QmlApplication::OnDialChanged(int delta, bool /*brake*/)
{
    _dial->SetText(QString("dial:%1").arg(delta));
}

void QmlApplication::OnKeyColourButtonClicked()
{
    _buttonColour = _buttonColour >= static_cast<int>(SystemColor::Orange) ? 1 : _buttonColour + 1;
    const SystemColor system = static_cast<SystemColor>(_buttonColour);
    if (_logger != nullptr && static_cast<int>(_logger->GetLevel()) <= static_cast<int>(Level::Info)) {
        std::ostringstream text;
        text << "SetColor #";
        const Features::SystemPalette& palette = Features::SystemPalette::GetInstance();
        palette[system].LogHexUpper(text);
        text << ' ' << Features::SystemColorHelper::ToString(system);
        _logger->Log(Level::Info, text.str(), __FILE__, __LINE__);
    }
    for (const std::shared_ptr<Module>& module : TakenModules()) {
        if (module->Has<Features::ILedsFeature>())
            module->Get<Features::ILedsFeature>().SetAll(system);
    }
    WriteModified();
}

// --- Auxiliary operations ---

void QmlApplication::Banner()
{
    ORU_LOG_INFO(_logger, _sampleName << " sample ready " << (_useUsb ? "tessolan" : "fake") << " mode.");
}

void QmlApplication::SetLogLevel(Level level)
{
    if (_logger == nullptr)
        return;
    std::cout << "Log level: " << static_cast<int>(level) << std::endl;
    _logger->SetLevel(level);
}

void QmlApplication::IncrementLogLevel(int delta)
{
    if (_logger == nullptr)
        return;
    const int level = std::clamp(static_cast<int>(_logger->GetLevel()) + delta, static_cast<int>(Level::Trace),
                                 static_cast<int>(Level::Error));
    SetLogLevel(static_cast<Level>(level));
}

void QmlApplication::SetCommunicationFlags(Communication::PacketLoggerFlags flags)
{
    if (_logger != nullptr && static_cast<int>(_logger->GetLevel()) <= static_cast<int>(Level::Info)) {
        std::ostringstream text;
        text << "Communication flags: ";
        Communication::PacketLoggerFlagsHelper::ToStream(text, flags);
        _logger->Log(Level::Info, text.str(), __FILE__, __LINE__);
    }
    if (flags == _communicationFlags)
        return;
    _communicationFlags = flags;
    for (const std::shared_ptr<Module>& module : TakenModules()) {
        auto* stream = dynamic_cast<Communication::PacketToStream*>(&module->GetCommunication());
        if (stream != nullptr)
            stream->SetFlags(flags);
    }
}

void QmlApplication::LogPacket(std::unique_ptr<Communication::ICommunication>& communication)
{
    communication = std::make_unique<Communication::PacketLogger>(std::move(communication), _logger,
                                                                  _communicationFlags, _packetLogLevel);
}

bool QmlApplication::AcceptWanted(const ModuleInformation& information)
{
    return static_cast<uint16_t>(information.GetType()) == _wantedType;
}

bool QmlApplication::AcceptFirst(const ModuleInformation& /*information*/)
{
    return _moduleCount.fetch_add(1) == 0;
}

void QmlApplication::KeyEvent(Module& module, const Features::KeyEventArgs& args, const char* /*text*/)
{
    if (module.GetRunState() != Module::Started || !_leds || !module.Has<Features::ILedsFeature>())
        return;
    Features::ILedsFeature& leds = module.Get<Features::ILedsFeature>();
    const bool down = args.state == Features::KeyState::JustPressed || args.state == Features::KeyState::Hold;
    const Features::ColorRgb colour = leds.GetPalette()[down ? SystemColor::White : SystemColor::Black];
    leds.Set(args.key, colour, colour);
}

} // namespace Oru::DevireController::Sample
