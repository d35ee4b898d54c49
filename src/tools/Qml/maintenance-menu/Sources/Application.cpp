// The maintenance menu program: Qt set-up, command line, pages, window and the option files at its end.
#include "Sources/Application.h"

#include "Sources/SerialNumberReader.h"
#include "Sources/ToolsFactories.h"
#include "Sources/ViewModels/ApplicationOptionsViewModel.h"

#include "Oru/Icons/Qt/FontAwesome.h"
#include "Oru/Themes/Qml/Wyn/Style.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"
#include "Oru/Wy/Core/Logging/SignalHandler.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"
#include "Oru/Wy/Qml/Core/Fonts.h"
#include "Oru/Wy/Qml/Core/StaticLibInitializer.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QQmlContext>
#include <QUrl>

#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <sstream>
#include <utility>

// Runs a Qt Quick menu from command line to exit code. The constructor installs the signal
// callback, then makes the logger, the options and the start page, in that order, as each step
// uses the one before. Run reads the serial number, builds the view models, publishes them to QML,
// loads the window and enters the event loop. When the loop ends, aboutToQuit writes the option
// files from the same _options object. PrepareEnvironment has to run before the constructor,
// because Qt reads the cursor variable while it sets up its platform.
Q_DECLARE_METATYPE(std::function<void()>)

// Q_INIT_RESOURCE declares the resources' initialiser in the namespace it is used in.
static void InitializeMenuResources()
{
    Q_INIT_RESOURCE(MaintenanceMenu);
}

namespace Oru::DevireController::Tool {

namespace {

// The loggers of the process-wide logging manager, not owned: null while no back end is
// installed, as in the program.
class ManagedLoggerFactory : public Oru::Wy::Core::ILoggerFactory
{
public:
    std::shared_ptr<Oru::Wy::Core::ILogger> Create(const std::string& name) override
    {
        // The empty deleter leaves ownership with the logging manager. A null logger becomes a
        // shared pointer that tests false.
        return std::shared_ptr<Oru::Wy::Core::ILogger>(Oru::Wy::Core::LoggingManager::GetLoggerPtr(name),
                                                       [](Oru::Wy::Core::ILogger*) {});
    }
};

// Compares whole words without regard to case: "Debug" matches, "debugger" does not.
bool IsLevelWord(const QString& word)
{
    for (const char* level : {"debug", "full", "trace", "verbose", "quiet", "silent"}) {
        if (word.compare(QLatin1String(level), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void InitializeQmlResources()
{
    InitializeMenuResources();
}

// Each member takes references to earlier ones, so the declaration order is also the required
// construction order, and destruction runs in reverse. The type is complete only in this source
// file, which is why the destructor of Application, with its unique_ptr to it, is defined here
// too.
struct Application::Processes
{
    ManagedLoggerFactory loggers;
    Oru::Wy::Core::TimerFactory timers;
    Oru::Wy::Core::PendingTaskFactory taskFactory{timers, loggers};
    Oru::Wy::Core::PendingTasks tasks{taskFactory, loggers};
    Oru::Wy::Qt::Core::ProcessFactory factory{tasks, loggers};
};

std::atomic<Application*> Application::_instance{nullptr};

void PrepareEnvironment()
{
    // A short-lived copy of the chain in Application::Processes, since no application object
    // exists yet to lend its own. Without the mouse default the variable is left as it was.
    ManagedLoggerFactory loggers;
    Oru::Wy::Core::TimerFactory timers;
    Oru::Wy::Core::PendingTaskFactory taskFactory{timers, loggers};
    Oru::Wy::Core::PendingTasks tasks{taskFactory, loggers};
    Oru::Wy::Qt::Core::ProcessFactory processes{tasks, loggers};
    // The constructor only reads the environment.
    const ApplicationOptions options(processes, nullptr);
    if (options.IsMouse())
        qputenv("QT_QPA_EGLFS_HIDECURSOR", "0");
}

Application::Application(QString&& name, int& argc, char** argv, ApplicationSettings settings)
    : QGuiApplication(argc, argv), _applicationName(std::move(name)), _settings(std::move(settings)),
      _processes(std::make_unique<Processes>())
{
    // A throw here skips ~Application, so the first instance stays registered.
    PRECONDITION(!_instance);
    // Stored before the handler is installed, so a signal arriving right afterwards already finds
    // the instance; after the destructor the callback finds null and does nothing.
    _instance.store(this);
    Oru::Wy::Core::SignalHandler::Initialize(
        [](const Oru::Wy::Core::SignalInfo&) {
            if (Application* instance = _instance.load())
                instance->Stop();
        },
        std::string_view(), nullptr);
    setOrganizationName(QStringLiteral("oru"));
    setApplicationName(_applicationName);
    InitializeLogger();
    _options = std::make_shared<ApplicationOptions>(_processes->factory, _logger);
    // Qt has taken its own arguments out of the list by now.
    Parse(argc, argv);
}

Application::~Application()
{
    Clear();
    // compare_exchange_strong needs a modifiable expected value, hence the local. The slot is
    // cleared only if it still holds this object.
    Application* self = this;
    _instance.compare_exchange_strong(self, nullptr);
}

void Application::InitializeLogger()
{
    _logger = Oru::Wy::Core::LoggingManager::GetLoggerPtr("main");
    Oru::Wy::Core::ILogger* version = Oru::Wy::Core::LoggingManager::GetLoggerPtr("version");
    // Reads the version at construction, so one set later does not show in this line.
    ORU_LOG_INFO(version, "Starting " << _applicationName.toStdString() << " "
                                      << QCoreApplication::applicationVersion().toStdString());
}

// For the arguments "-debug /Leds quiet" the result is "Leds": both level words are skipped, and
// the page keeps its letter case. A later page replaces an earlier one.
QString Application::StartPage(int argc, char** argv)
{
    QString page;
    if (argv == nullptr)
        return page;
    for (int index = 1; index < argc; ++index) {
        if (argv[index] == nullptr)
            continue;
        QString word = QString::fromUtf8(argv[index]);
        if (word.startsWith(QLatin1Char('-')) || word.startsWith(QLatin1Char('/')))
            word.remove(0, 1);
        if (!IsLevelWord(word))
            page = word;
    }
    return page;
}

void Application::Parse(int argc, char** argv)
{
    if (argv == nullptr)
        return;
    // The cast holds because the constructor creates _options as an ApplicationOptions; another
    // implementation behind the interface would make it undefined behaviour.
    static_cast<ApplicationOptions&>(*_options).Parse(argc, argv, nullptr);
    _startPage = StartPage(argc, argv);
    // Lower levels are more detailed, so this covers Debug and everything below it. The options
    // are put into text only when the line can appear.
    if (_logger != nullptr && _logger->GetLevel() <= oru::logging::ILogger::Debug) {
        std::ostringstream text;
        text << *_options;
        ORU_LOG_DEBUG(_logger, text.str());
    }
}

int Application::Run()
{
    // Stays 1 if Initialize throws. In that case exec never runs, so its aboutToQuit does not come
    // and no option files are written.
    int code = 1;
    try {
        Initialize();
        code = exec();
    } catch (...) {
        code = 1;
        if (_logger != nullptr && _logger->GetLevel() <= oru::logging::ILogger::Debug)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
    }
    ORU_LOG_INFO(_logger, "exit code: " << code);
    return code;
}

void Application::Initialize()
{
    // Connected before the window and the loop exist, so that every later end of the loop reaches
    // the handlers.
    connect(this, &QCoreApplication::aboutToQuit, this, &Application::OnAboutToQuit);
    connect(&_hdmiTimer, &QTimer::timeout, this, &Application::OnTimeOut);
    const std::string serialNumber = SerialNumberReader(_processes->factory).GetDevireSerialNumber();
    ORU_LOG_INFO(_logger, "Devire: " << serialNumber);
    InitializeQml(serialNumber);
    // Comes after InitializeQml, which adds the pages this selects from.
    if (_tools != nullptr)
        _tools->SetCurrent(_startPage);
}

void Application::InitializeViewModels(const std::string& serialNumber)
{
    // Made first because AddMenuPages needs its root context. As a member it is destroyed before
    // the QObject base deletes the view models parented to this, so no QML binding outlives the
    // objects it reads.
    _engine = std::make_unique<QQmlApplicationEngine>();
    Oru::Wy::Qml::Core::StaticLibInitializer::Initialize();
    InitializeQmlResources();
    // Registered under this exact name so that queued calls and invocations by name can carry the
    // callback type.
    qRegisterMetaType<std::function<void()>>("std::function<void()>");
    Oru::Maintenance::Presentation::ApplicationOptionsViewModel::RegisterType();
    TopBarViewModel::RegisterType();
    _applicationViewModel = new Oru::Maintenance::Presentation::ApplicationViewModel(*_options, this);
    _tools = new ToolsCategoryViewModel(QStringLiteral("Tools"), this);
    Oru::Maintenance::Presentation::ApplicationOptionsViewModel& options = *_applicationViewModel->GetOptions();
    TimerForHDMI(options.IsHdmi());
    AddMenuPages(*_tools, options, _logger, _engine->rootContext(), serialNumber, _processes->factory,
                 _settings.productionFolder, _settings.designFolder);
}

void Application::InitializeQml(const std::string& serialNumber)
{
    InitializeViewModels(serialNumber);
    if (!_options->IsMouse())
        setOverrideCursor(QCursor(Qt::BlankCursor));
    Oru::Icons::Qt::FontAwesome::Register();
    Oru::Themes::Qml::Wyn::Style::initialize();
    Oru::Wy::Qml::Core::Fonts::Register();
    QQmlContext* context = _engine->rootContext();
    // The context properties are set before load, since main.qml evaluates its bindings while it
    // loads and would find the names undefined.
    context->setContextProperty(QStringLiteral("applicationViewModel"), _applicationViewModel);
    context->setContextProperty(QStringLiteral("options"), _applicationViewModel->GetOptions());
    context->setContextProperty(QStringLiteral("tools"), _tools);
    // Passes a copy, so _applicationName stays intact for the line Stop logs.
    _topBar = new TopBarViewModel(QString(_applicationName), QCoreApplication::applicationVersion(), this);
    context->setContextProperty(QStringLiteral("_topBar"), _topBar);
    // Relative addresses resolve against this base, so "main.qml" below becomes qrc:/qml/main.qml;
    // without the final slash the qml folder would be dropped.
    _engine->setBaseUrl(QUrl(QStringLiteral("qrc:/qml/")));
    // Without a window the loop still runs: the keys and the time-out end it.
    _engine->load(QUrl(QStringLiteral("main.qml")));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        // Looked at before delivery, so Escape and Quit work even if a control accepts the key.
        // The handlers run inside this try because Qt does not support exceptions passing through
        // its event loop.
        if (event->type() == QEvent::KeyPress)
            OnKeyPressed(static_cast<const QKeyEvent&>(*event));
        else if (event->type() == QEvent::WinIdChange)
            std::cout << "WinIdChange" << std::endl;
        return QGuiApplication::notify(receiver, event);
    } catch (...) {
        ORU_LOG_ERROR(_logger, "Caught exception in an event handler: " << static_cast<int>(event->type()));
        if (_logger != nullptr && _logger->GetLevel() <= oru::logging::ILogger::Debug)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
    }
    return true;
}

void Application::OnKeyPressed(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Escape || event.matches(QKeySequence::Quit))
        QCoreApplication::quit();
}

void Application::TimerForHDMI(bool start)
{
    // False only skips the start; it does not stop a timer that is already running.
    if (!start)
        return;
    ORU_LOG_INFO(_logger, "Start Timer");
    // The 5000 ms count from here, so loading the window uses up part of them; the timeout itself
    // is delivered once the loop runs.
    _hdmiTimer.start(5000);
}

void Application::OnTimeOut()
{
    ORU_LOG_INFO(_logger, "TimeOut");
    // 60 becomes the result of exec and so of Run. The loop ends normally, so the option files are
    // still saved.
    QCoreApplication::exit(60);
}

// Only logs; the event loop goes on running.
void Application::Stop()
{
    ORU_LOG_INFO(_logger, "Stopping " << _applicationName.toStdString());
}

void Application::OnAboutToQuit()
{
    // The loop has ended, but the options and settings are still alive here, which they no longer
    // are once the destructor has finished.
    SaveOptionFiles();
    ORU_LOG_INFO(_logger, "aboutToQuit()");
}

void Application::SaveOptionFiles()
{
    Oru::Maintenance::Domain::OptionFiles(_settings.optionFolder, _logger).Save(*_options);
}

void Application::SetLogLevel(oru::logging::ILogger::Level level)
{
    // Without a logger nothing is printed either, so the line appears only for a level that is
    // really set.
    if (_logger == nullptr)
        return;
    std::cout << "Log level: " << static_cast<int>(level) << std::endl;
    _logger->SetLevel(level);
}

void Application::IncrementLogLevel(int delta)
{
    if (_logger == nullptr)
        return;
    // Computed as int and clamped before the cast, so the enum never gets a value outside Trace to
    // Error: at Error a delta of 1 leaves Error, at Trace a delta of -1 leaves Trace. A negative
    // delta gives more detail.
    int level = static_cast<int>(_logger->GetLevel()) + delta;
    if (level > oru::logging::ILogger::Error)
        level = oru::logging::ILogger::Error;
    if (level < oru::logging::ILogger::Trace)
        level = oru::logging::ILogger::Trace;
    SetLogLevel(static_cast<oru::logging::ILogger::Level>(level));
}

void Application::Clear()
{
    // The first sequence erases the screen, the second puts the cursor in row 1, column 1. There
    // is no newline, so the flush is what sends them at once.
    std::cout << "\x1b[2J\x1b[1;1H" << std::flush;
}

} // namespace Oru::DevireController::Tool
