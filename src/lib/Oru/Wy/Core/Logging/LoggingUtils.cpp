// Configuration file lookup, log4cplus configuration, back-end installation and start banners.
#include "Oru/Wy/Core/Logging/LoggingUtils.h"

#include "Oru/Wy/Core/Logging/BasicConfigurator.h"
#include "Oru/Wy/Core/Logging/Log4CPlusLoggerFactory.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggerManager.h"
#include "Oru/Wy/Core/Logging/QtMessageHandler.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <log4cplus/configurator.h>
#include <log4cplus/logger.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Oru::Wy::Core {

namespace {

using oru::logging::impl_log4cplus::Log4CPlusLoggerFactory;

// The names "log" and "format" are repeated as literals in ConfigureBasicLogging, which looks the
// options up by name; change them together.
const QCommandLineOption logOption(
    QStringLiteral("log"),
    QStringLiteral("Set logging level (default=fatal): off | fatal | error | warning | info | debug | trace."),
    QStringLiteral("level"));

const QCommandLineOption logFormatOption(
    QStringLiteral("format"),
    QStringLiteral("Set logging format pattern (default=full).\n"
                   "  default='Time level logger - message'\n"
                   "  full='Time level logger - message [file(line) - thread id]'\n"
                   "  light='level logger - message'\n"
                   "  message='message only'\n"
                   "  a custom format with %% see the PatternLayout class in the log4cplus documentation\n"),
    QStringLiteral("type"));

// Guards configFolders: the main thread sets it, and FlushLogging reads it also
// on the crash path, which may run on any thread.
Mutex configFoldersMutex;
// Holds the default folders of ConfigFolders until SetConfigFolders replaces them.
LoggingUtils::ConfigFolders configFolders ORU_GUARDED_BY(configFoldersMutex);

// The factory is built before log4cplus reads the file, so that the file can
// already name the custom rolling appender's class; it is installed after, and
// Qt's messages are routed to it last.
void InstallBackEnd(std::unique_ptr<Log4CPlusLoggerFactory> factory)
{
    // The result is ignored: when SetFactory refuses, the new factory is destroyed and the earlier
    // back end stays in use, while the Qt handler is still installed below.
    oru::logging::LoggingManager::SetFactory(std::move(factory));
    // Comes after SetFactory because qtMessageHandler drops a message when the manager has no
    // factory to give it a logger.
    qInstallMessageHandler(qtMessageHandler);
}

void ConfigureFromFile(const std::string& path)
{
    log4cplus::PropertyConfigurator configurator(path);
    configurator.configure();
}

} // namespace

void LoggingUtils::SetConfigFolders(const ConfigFolders& folders)
{
    MutexLock lock(configFoldersMutex);
    configFolders = folders;
}

LoggingUtils::ConfigFolders LoggingUtils::GetConfigFolders()
{
    MutexLock lock(configFoldersMutex);
    // Returned by value, so the caller works on its own copy after the lock is released.
    return configFolders;
}

bool LoggingUtils::FileExists(const std::string& path)
{
    return QFile::exists(QString::fromStdString(path));
}

std::string LoggingUtils::locateConfigFile(const std::string& fileName)
{
    // Working on a copy keeps the mutex free during the file checks below.
    const ConfigFolders folders = GetConfigFolders();
    for (const std::string* folder : {&folders.local, &folders.product}) {
        // Plain concatenation, so each folder must end in a slash: "./config/" and
        // "log.properties" give "./config/log.properties".
        const std::string path = *folder + fileName;
        if (FileExists(path))
            return path;
    }
    return folders.system + fileName;
}

void LoggingUtils::ConfigureLogging(const std::string& configFileName, const std::string& /*name*/)
{
    auto factory = std::make_unique<Log4CPlusLoggerFactory>();
    ConfigureFromFile(locateConfigFile(configFileName));
    InstallBackEnd(std::move(factory));
}

void LoggingUtils::ConfigureBasicLogging(oru::logging::ILogger::Level level, const char* format)
{
    auto factory = std::make_unique<Log4CPlusLoggerFactory>();
    BasicConfigurator configurator(level, format);
    configurator.configure();
    InstallBackEnd(std::move(factory));
}

void LoggingUtils::ConfigureBasicLogging(const char* level, const char* format)
{
    ConfigureBasicLogging(BasicConfigurator::ParseLevel(level), format);
}

bool LoggingUtils::ConfigureBasicLogging(QCommandLineParser& parser, const QStringList& arguments)
{
    // parse() only reports an error, unlike process(), so the message and the exit code are chosen
    // here. showHelp ends the process, so nothing below runs on a failed parse.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(parser.errorText()));
        parser.showHelp(EXIT_FAILURE);
    }
    // parse() does not act on the help option by itself, so it is tested here.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(EXIT_SUCCESS);
    const QString log = QStringLiteral("log");
    const QString format = QStringLiteral("format");
    // An option that was not given becomes an empty string, not null. The two std::string locals
    // also keep the c_str() pointers valid during the call below.
    const std::string levelText = parser.isSet(log) ? parser.value(log).toStdString() : std::string();
    const std::string formatText = parser.isSet(format) ? parser.value(format).toStdString() : std::string();
    ConfigureBasicLogging(levelText.c_str(), formatText.c_str());
    return true;
}

QCommandLineOption LoggingUtils::AddLoggingOption(QCommandLineParser& parser)
{
    parser.addOption(logOption);
    parser.addOption(logFormatOption);
    return logOption;
}

void LoggingUtils::LogApplicationStart(const std::string& version, const std::string& applicationName,
                                       const std::string& component)
{
    const std::string rule(80, '=');
    // A local factory, used for the banner only and destroyed on return; it is not handed to
    // SetFactory.
    Log4CPlusLoggerFactory factory;
    factory.LogToAllOutputs(rule);
    // As wide as the rule: 25 signs, 25 characters of title with its spaces, and 30 signs make 80.
    factory.LogToAllOutputs(std::string(25, '=') + " First log after restart " + std::string(30, '='));
    factory.LogToAllOutputs(rule);
    factory.LogToAllOutputs(applicationName + " starting");
    if (!version.empty())
        factory.LogToAllOutputs(applicationName + " " + component + " version: " + version);
}

void LoggingUtils::LogQtVersion(Version version)
{
    // May be null, which ORU_LOG_INFO tests. With a back end installed, this lookup counts as
    // handing out a logger, so later SetFactory calls are refused.
    oru::logging::ILogger* logger = oru::logging::LoggingManager::GetLoggerPtr("version");
    ORU_LOG_INFO(logger, "Qt compiled Version: " << version.ToString());
    // The macro evaluates its expression only when Info is admitted, so at a higher threshold the
    // runtime version is not parsed at all.
    ORU_LOG_INFO(logger, "Qt runtime Version: " << Version::Parse(qVersion()).ToString());
}

void LoggingUtils::FlushLogging(const std::string& configFileName, const std::string& text)
{
    // Closes the old outputs before the file is read again, so that the new configuration does not
    // open them while they are still in use.
    log4cplus::Logger::shutdown();
    auto factory = std::make_unique<Log4CPlusLoggerFactory>();
    ConfigureFromFile(locateConfigFile(configFileName));
    // Written through the new factory directly, after configuring, so the note does not depend on
    // whether the installation below is accepted.
    factory->LogToAllOutputs(text + " : Logs flushed and restarted");
    // Refused once loggers were handed out: those name loggers of the same
    // hierarchy, which now has the new outputs.
    InstallBackEnd(std::move(factory));
}

} // namespace Oru::Wy::Core
