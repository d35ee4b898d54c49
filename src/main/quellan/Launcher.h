// The launcher program's steps from the crash handler to the exit code, over its composition root.
#pragma once

#include "ProgramPaths.h"

#include "Oru/Quellan/Domain/IApplicationOptions.h"
#include "Oru/Quellan/Infrastructure/ApplicationOptions.h"
#include "Oru/Quellan/Presentation/QmlTypeRegistrar.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggerFactory.h"
#include "Oru/Wy/Core/Logging/LoggingUtils.h"
#include "Oru/Wy/Core/Logging/ProgramSignalHandler.h"
#include "Oru/Wy/Qml/Core/QmlContext.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QString>
#include <QUrl>

#include <log4cplus/initializer.h>

#include <exception>
#include <memory>

namespace Oru::Quellan {

constexpr const char* LogConfigFile = "quellan-log.cfg";
constexpr const char* MainQml = "qrc:/quellan/main/qml/main.qml";

// The launcher library's QML module and images, compiled into it.
void RegisterLibraryResources();

// With the mouse off an application-wide blank override cursor; with it on
// QT_QPA_EGLFS_HIDECURSOR set to "0" (whatever it held) and no override cursor.
// Needs the QGuiApplication.
void ApplyCursor(const Oru::Quellan::Domain::IApplicationOptions& options);

// The whole run of the program, 21 steps, with `Root` as the composition root: made
// with (ILoggerFactory&, IApplicationOptions&, QQmlApplicationEngine&, const
// ProgramPaths&), then `Initialize()`, `GetVersion()` (an Oru::Wy::Core::Version),
// `OnExit(int)` and its destruction. The result is the event loop's exit code; 0 after
// an exception derived from std::exception, whose what() is logged at Error on "main".
// On every path the QML engine goes before the root, whose view models its bindings
// use. A malformed command line or option file ends the process with 1 inside the
// options' Parse, before the root exists. Main thread.
template <typename Root>
int RunLauncher(int& argc, char** argv, const ProgramPaths& paths = {})
{
    const log4cplus::Initializer logInitializer;
    Oru::Wy::Core::ProgramSignalHandler::Install(LogConfigFile);
    RegisterLibraryResources();
    Oru::Wy::Core::LoggingUtils::ConfigureLogging(LogConfigFile, "Oru.Quellan.App");
    Oru::Wy::Core::LoggingUtils::LogApplicationStart("", "Quellan", "");
    Oru::Wy::Core::LoggerFactory loggerFactory;
    std::shared_ptr<Oru::Wy::Core::ILogger> logger = loggerFactory.Create("main");

    int exitCode = 0;
    try {
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        QGuiApplication application(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Quellan"));
        QCoreApplication::setOrganizationName(QStringLiteral("oru"));
        Oru::Quellan::Infrastructure::ApplicationOptions options(loggerFactory, paths.temporaryFolder);
        options.Parse(argc, argv);
        ApplyCursor(options);

        // Declared before the engine, so that unwinding destroys the engine first.
        std::unique_ptr<Root> root;
        auto engine = std::make_unique<QQmlApplicationEngine>();
        Oru::Quellan::Presentation::QmlTypeRegistrar::Register();
        Oru::Wy::Qml::Core::QmlContext::Set(engine->rootContext());
        root = std::make_unique<Root>(loggerFactory, options, *engine, paths);
        engine->load(QUrl(QString::fromLatin1(MainQml)));
        root->Initialize();
        QCoreApplication::setApplicationVersion(QString::fromStdString(root->GetVersion().ToString()));
        exitCode = QCoreApplication::exec();
        root->OnExit(exitCode);
        engine.reset();
        root.reset();
    } catch (const std::exception& exception) {
        ORU_LOG_ERROR(logger, exception.what());
        exitCode = 0;
    }
    logger.reset();
    return exitCode;
}

} // namespace Oru::Quellan
