// Start-up of logging: finding and loading the log4cplus configuration, installing the back end, start banners.
#pragma once

#include "Oru/Wy/Core/Logging/LoggingInterfaces.h"
#include "Oru/Wy/Core/Version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <string>

namespace Oru::Wy::Core {

// Meant for the main thread at start-up; FlushLogging also for the crash path.
class LoggingUtils
{
public:
    // Where a configuration file is looked for, in this order. The local
    // folder is relative to the working directory; the system folder is used
    // without a check that the file exists there.
    struct ConfigFolders
    {
        std::string local = "./config/";
        std::string product = "/opt/oru/oru-pmx-wyn/share/config/";
        std::string system = "/usr/share/config/";
    };

    static void SetConfigFolders(const ConfigFolders& folders);
    static ConfigFolders GetConfigFolders();

    // The path is read as UTF-8.
    static bool FileExists(const std::string& path);
    // The first existing of the local and product folder's file, else the
    // system folder's, unchecked.
    static std::string locateConfigFile(const std::string& fileName);

    // Configures log4cplus from the located property file (${NAME} expands the
    // environment variable NAME; unset ones stay as written), installs the
    // log4cplus back end and routes Qt's messages to it. `name` is not used.
    static void ConfigureLogging(const std::string& configFileName, const std::string& name);
    // Console only, at `level`, with a format word or pattern (BasicConfigurator).
    static void ConfigureBasicLogging(oru::logging::ILogger::Level level, const char* format);
    // The level given as text (BasicConfigurator::ParseLevel).
    static void ConfigureBasicLogging(const char* level, const char* format);
    // From the "log" and "format" options, which AddLoggingOption added. A
    // command line that does not parse prints the parser's error and the help
    // and ends the process with exit code 1; the help option prints the help
    // and ends it with 0. Returns true whenever it returns.
    static bool ConfigureBasicLogging(QCommandLineParser& parser, const QStringList& arguments);
    // Adds the "log" and then the "format" option; returns the "log" option.
    static QCommandLineOption AddLoggingOption(QCommandLineParser& parser);

    // Writes the start banner once to every output at level WARN; the version
    // line only for a version.
    static void LogApplicationStart(const std::string& version, const std::string& applicationName,
                                    const std::string& component);
    // Logs to "version" at Info the Qt version built with and the one running;
    // lets Version::Parse's PostCondition pass for a runtime version it cannot read.
    static void LogQtVersion(Version version);
    // Closes every output, configures log4cplus again from the located file,
    // notes `text` + " : Logs flushed and restarted" in every output and routes
    // Qt's messages again. Loggers handed out before keep working.
    static void FlushLogging(const std::string& configFileName, const std::string& text);
};

} // namespace Oru::Wy::Core
