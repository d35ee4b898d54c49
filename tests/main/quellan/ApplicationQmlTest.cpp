// The launcher's composition root in-process on its own folders: the hand-over files at the end, the program's window on the real QML module, and the cursor rule.
#include "Application.h"
#include "Launcher.h"

#include "Oru/Quellan/Infrastructure/ApplicationOptions.h"
#include "Oru/Quellan/Presentation/QmlTypeRegistrar.h"
#include "Oru/Wy/Qml/Core/QmlContext.h"
#include "support/QmlTesting.h"
#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Level = oru::logging::ILogger::Level;

namespace {

namespace fs = std::filesystem;

// Takes the bytes as they stand, without line-end translation. A file that cannot be opened gives
// an empty string, just as an empty file does, so a comparison with "" does not prove that the
// file exists.
std::string Read(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class ApplicationTest : public ::testing::Test
{
protected:
    // The order counts: the folders and paths come first because the options take the temporary
    // folder as an argument, and the QML context is set before a test builds the root through
    // Root().
    void SetUp() override
    {
        for (const char* folder : {"config", "tmp", "media", "crash", "logs"})
            fs::create_directories(_folder.Path() / folder);
        // Four of the folder paths end in a slash, while logFolder and hostsFile do not.
        _paths.configurationFolder = (_folder.Path() / "config").string() + "/";
        _paths.logFolder = (_folder.Path() / "logs").string();
        _paths.crashFolder = (_folder.Path() / "crash").string() + "/";
        _paths.mediaFolder = (_folder.Path() / "media").string() + "/";
        _paths.temporaryFolder = (_folder.Path() / "tmp").string() + "/";
        _paths.hostsFile = (_folder.Path() / "hosts").string();
        _options = std::make_unique<Oru::Quellan::Infrastructure::ApplicationOptions>(_loggers,
                                                                                      _paths.temporaryFolder);
        Oru::Quellan::Presentation::QmlTypeRegistrar::Register();
        Oru::Wy::Qml::Core::QmlContext::Set(_engine->rootContext());
    }

    void TearDown() override
    {
        // The engine first: its bindings use the root's view models.
        _engine.reset();
        _root.reset();
        // The root context belonged to the engine and went with it, so the shared pointer is
        // cleared before the next test sets its own.
        Oru::Wy::Qml::Core::QmlContext::Set(nullptr);
    }

    // Builds the application on the first call and returns the same one afterwards. A test can
    // therefore set options before the constructor runs, and repeated OnExit calls act on one
    // object.
    Oru::Quellan::Application& Root()
    {
        if (!_root)
            _root = std::make_unique<Oru::Quellan::Application>(_loggers, *_options, *_engine, _paths);
        return *_root;
    }

    fs::path Config(const char* name) const { return _folder.Path() / "config" / name; }
    std::shared_ptr<Oru::Testing::RecordingLogger> Logger() { return _loggers.Get("Application"); }

    // Members are destroyed in reverse order, so the folder outlives everything that was given a
    // path in it, and the loggers outlive the options built on them.
    Oru::Testing::TemporaryFolder _folder{"quellan-application"};
    Oru::Quellan::ProgramPaths _paths;
    Oru::Testing::RecordingLoggerFactory _loggers;
    std::unique_ptr<Oru::Quellan::Infrastructure::ApplicationOptions> _options;
    // Created with the fixture, because SetUp already needs its root context.
    std::unique_ptr<QQmlApplicationEngine> _engine = std::make_unique<QQmlApplicationEngine>();
    std::unique_ptr<Oru::Quellan::Application> _root;
};

// Exit code 1 hands the workstation (0.0.0.0 before any settings) and the controller options
// to the panel application: exact bytes, no line end, a file of zero bytes for no option.
TEST_F(ApplicationTest, ExitOneWritesTheWorkstationAndTheControllerOptionsExactly)
{
    struct Case
    {
        const char* name;
        bool testDriver;
        bool webServer;
        const char* controller;
    };
    // The expected text shrinks from 34 to 16 to 0 characters while the rounds share one folder,
    // so a write that failed to truncate would leave a visible tail.
    const Case cases[] = {
        {"both", true, true, "--testDriver true --webServer true"},
        {"web server only", false, true, "--webServer true"},
        {"neither", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both options are set in each round, since the values of the round before are still in
        // the shared object.
        _options->SetTestDriver(c.testDriver);
        _options->SetWebServer(c.webServer);
        Root().OnExit(1);
        EXPECT_EQ(Read(Config("serverip.txt")), "0.0.0.0");
        EXPECT_EQ(Read(Config("controller.txt")), c.controller);
        // file_size throws for a missing file, which tells "empty" from "absent" in the last case,
        // where Read gives "" for both.
        EXPECT_EQ(fs::file_size(Config("controller.txt")), std::string(c.controller).size());
    }
    EXPECT_THAT(Logger()->MessagesAt(Level::Warning), IsEmpty());
    // No temporary file of the replacement is left beside them.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(_folder.Path() / "config")) {
        static_cast<void>(entry);
        ++entries;
    }
    EXPECT_EQ(entries, 2);
}

// The options text goes to the log at Debug only; above Debug the files are still written.
TEST_F(ApplicationTest, TheOptionsAreLoggedAtDebugOnly)
{
    _options->SetTestDriver(true);
    Logger()->SetLevel(Level::Info);
    Root().OnExit(1);
    EXPECT_THAT(Logger()->MessagesAt(Level::Debug), IsEmpty());
    EXPECT_EQ(Read(Config("controller.txt")), "--testDriver true");
    EXPECT_THAT(Logger()->MessagesAt(Level::Info), ElementsAre("Quellan: STOPPING"));

    // The first OnExit left no Debug message, so the single one expected below must come from the
    // second call.
    Logger()->SetLevel(Level::Trace);
    Root().OnExit(1);
    const auto debug = Logger()->MessagesAt(Level::Debug);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_THAT(debug[0], ::testing::HasSubstr(" testDriver:1 "));
}

TEST_F(ApplicationTest, OtherExitCodesWriteNothingAndLogTheStop)
{
    for (const int exitCode : {0, 8}) {
        SCOPED_TRACE(exitCode);
        // Without this the second round would find two stop messages, and ElementsAre accepts
        // exactly one.
        Logger()->Clear();
        Root().OnExit(exitCode);
        EXPECT_FALSE(fs::exists(Config("serverip.txt")));
        EXPECT_FALSE(fs::exists(Config("controller.txt")));
        EXPECT_THAT(Logger()->MessagesAt(Level::Info), ElementsAre("Quellan: STOPPING"));
        EXPECT_THAT(Logger()->MessagesAt(Level::Warning), IsEmpty());
    }
}

// A configuration folder that cannot be written (here no folder at all, which holds for root
// too) gives one Warning per file; the caller goes on.
TEST_F(ApplicationTest, AnUnwritableFolderGivesOneWarningPerFile)
{
    _options->SetTestDriver(true);
    // Built while the folder still exists, so that only OnExit meets the broken one.
    Root();
    fs::remove_all(_folder.Path() / "config");
    std::ofstream(_folder.Path() / "config") << "not a folder";
    Root().OnExit(1);
    // The order is part of the check: the workstation file fails first, and that failure does not
    // keep the controller file from being tried.
    EXPECT_THAT(Logger()->MessagesAt(Level::Warning),
                ElementsAre("Cannot save workstation IP", "Cannot save controller"));
    EXPECT_THAT(Logger()->MessagesAt(Level::Info), ElementsAre("Quellan: STOPPING"));
    EXPECT_EQ(Read(_folder.Path() / "config"), "not a folder");
}

// The program's window: the library's module, the root's context properties, no QML warning.
TEST_F(ApplicationTest, TheMainWindowLoadsOnTheRealModuleWithoutAWarning)
{
    Oru::Quellan::RegisterLibraryResources();
    QStringList warnings;
    // Connected before the load, so that errors raised while the component is created are
    // collected too.
    QObject::connect(_engine.get(), &QQmlEngine::warnings, [&warnings](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            warnings << error.toString();
    });
    // The root must exist before the load, because the window's bindings use its context
    // properties.
    Root();
    _engine->load(QUrl(QString::fromLatin1(Oru::Quellan::MainQml)));
    // load() returns nothing; a failure shows only as a missing root object, so the collected
    // warnings are printed as the reason.
    ASSERT_EQ(_engine->rootObjects().size(), 1) << warnings.join('\n').toStdString();
    auto* window = qobject_cast<QQuickWindow*>(_engine->rootObjects().first());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("launcherWindow"));
    // Runs the events already posted, so that warnings they raise are counted below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The override cursor and the environment variable belong to the whole process, so each test must
// leave neither behind.
class CursorTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Qt keeps override cursors on a stack and each restore pops one, hence the loop until
        // none is left.
        while (QGuiApplication::overrideCursor() != nullptr)
            QGuiApplication::restoreOverrideCursor();
        qunsetenv("QT_QPA_EGLFS_HIDECURSOR");
    }

    Oru::Testing::RecordingLoggerFactory _loggers;
    Oru::Quellan::Infrastructure::ApplicationOptions _options{_loggers, "/nonexistent/"};
};

TEST_F(CursorTest, WithoutTheMouseTheCursorIsBlankAndTheVariableUntouched)
{
    // The 7 is a marker: the other test expects 0 to be written, so finding 7 afterwards shows
    // that nothing was.
    qputenv("QT_QPA_EGLFS_HIDECURSOR", "7");
    _options.SetMouse(false);
    Oru::Quellan::ApplyCursor(_options);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    EXPECT_EQ(qgetenv("QT_QPA_EGLFS_HIDECURSOR"), QByteArray("7"));
}

TEST_F(CursorTest, WithTheMouseTheVariableIsZeroAndNoCursorIsSet)
{
    // Starts at 1, so the 0 expected below can only come from ApplyCursor.
    qputenv("QT_QPA_EGLFS_HIDECURSOR", "1");
    _options.SetMouse(true);
    Oru::Quellan::ApplyCursor(_options);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(qgetenv("QT_QPA_EGLFS_HIDECURSOR"), QByteArray("0"));
}

} // namespace
