// The maintenance menu program: Qt set-up, command line, pages, window and the option files at its end.
#pragma once

#include "Sources/ApplicationOptions.h"
#include "Sources/OptionFiles.h"
#include "Sources/ViewModels/ApplicationViewModel.h"
#include "Sources/ViewModels/ToolsCategoryViewModel.h"
#include "Sources/ViewModels/TopBarViewModel.h"

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <string>

class QKeyEvent;

namespace Oru::DevireController::Tool {

// The fixed folders the program reads and writes; tests give their own.
struct ApplicationSettings
{
    // Where the launcher's option files are written; ends with a slash.
    std::string optionFolder = Oru::Maintenance::Domain::OptionFiles::DefaultFolder;
    // The production and designer USB keys, whose presence adds their pages.
    QString productionFolder = QStringLiteral("/media/ORU_PROD/");
    QString designFolder = QStringLiteral("/media/DESIGN/");
};

// Before any Qt GUI object exists: on the HDMI output (its mouse default) the EGLFS cursor is
// shown, QT_QPA_EGLFS_HIDECURSOR "0". The command line's mouse option plays no part.
void PrepareEnvironment();

// Makes the menu's QML documents (qrc:/qml/) known; later calls do nothing more.
void InitializeQmlResources();

// The application object, one per process. Main thread only, but for the crash callback.
class Application : public QGuiApplication
{
public:
    // Parses the command line: an unknown option or a missing value prints Qt's message and
    // ends the process with 1. Throws PreCondition "PreCondition !_instance" for a second
    // instance. `argc` must outlive the application, as Qt requires.
    Application(QString&& name, int& argc, char** argv, ApplicationSettings settings = {});
    // Clears the terminal.
    ~Application() override;

    // Builds the pages and the window and runs the event loop; its exit code, 1 after an
    // exception escaped either.
    int Run();

    // Runs Escape and the Quit key sequence first; an exception of an event handler is
    // logged and the event counts as handled.
    bool notify(QObject* receiver, QEvent* event) override;

    // What the command line selects as the first page; empty for the first page.
    const QString& GetStartPage() const { return _startPage; }
    // The start page of the arguments after the program name: the last one that is no level
    // word ("debug", "full", "trace", "verbose", "quiet", "silent", in any letter case) once
    // one leading '-' or '/' is dropped.
    static QString StartPage(int argc, char** argv);

    void SetLogLevel(oru::logging::ILogger::Level level);
    void IncrementLogLevel(int delta);
    // ESC "[2J" ESC "[1;1H" on standard output.
    static void Clear();

private:
    void Initialize();
    void InitializeLogger();
    void Parse(int argc, char** argv);
    void InitializeViewModels(const std::string& serialNumber);
    void InitializeQml(const std::string& serialNumber);
    void OnKeyPressed(const QKeyEvent& event);
    void OnTimeOut();
    void OnAboutToQuit();
    // The crash callback: runs in signal context, so it only logs, and only with a logger.
    void Stop();
    void SaveOptionFiles();
    void TimerForHDMI(bool start);

    // Read by the crash callback on whichever thread got the signal.
    static std::atomic<Application*> _instance;

    QString _applicationName;
    QTimer _hdmiTimer;
    ApplicationSettings _settings;
    // The children's process factory and what it needs; the program has no log back end.
    struct Processes;
    std::unique_ptr<Processes> _processes;
    std::shared_ptr<Oru::Maintenance::Domain::IApplicationOptions> _options;
    Oru::Wy::Core::ILogger* _logger = nullptr;
    // Made once the command line passed: a rejected one ends the process in its parse, with
    // no engine left behind.
    std::unique_ptr<QQmlApplicationEngine> _engine;
    Oru::Maintenance::Presentation::ApplicationViewModel* _applicationViewModel = nullptr;
    TopBarViewModel* _topBar = nullptr;
    ToolsCategoryViewModel* _tools = nullptr;
    QString _startPage;
};

} // namespace Oru::DevireController::Tool
