// The public bundle: its route groups, built in order over the shared folders, and their prefixes.
#include "Oru/DevireController/Communication/PublicWebServices.h"

namespace Oru::DevireController::Communication {

namespace {

const char* const FilePrefix = "/file";
const char* const ScreenPrefix = "/screen";
const char* const LogPrefix = "/log";
const char* const TestPrefix = "/test";

const char* const ScreenshotName = "01";
const char* const ScreenshotExtension = ".jpg";

} // namespace

// Members are built in the order the class declares them, not in the order of this list. _logs and
// _screenshots must stay declared before the queries that take them, and _logQuery before the two
// operations that use it.
PublicWebServices::PublicWebServices(ResponseFactory& factory, ILogger* logger, PublicWebServicesSettings settings)
    : _logger(logger), _versionQuery(logger, factory, ControllerVersion), _files(logger, factory, ""),
      _logs(logger, factory, settings.logFolder), _screenshots(logger, factory, settings.screenshotFolder),
      _logQuery(logger, factory, _logs, settings.logFileName), _logOperation(logger, factory, _logQuery),
      // The default log file as it is now, before mounting the log routes may move the log folder.
      _testOperation(logger, factory, _logQuery, _logQuery.FilePath("")),
      _screenQuery(logger, factory, _screenshots, ScreenshotName, ScreenshotExtension)
{
}

// The prefix is put in front as it stands: "/a" mounts the file routes at "/a/file", an empty one
// at "/file". The log writing and log reading groups share one prefix.
void PublicWebServices::AddRoutes(IWebServer& server, const std::string& prefix)
{
    _versionQuery.AddRoutes(server, prefix);
    _files.AddRoutes(server, prefix + FilePrefix);
    _screenQuery.AddRoutes(server, prefix + ScreenPrefix);
    _logOperation.AddRoutes(server, prefix + LogPrefix);
    _logQuery.AddRoutes(server, prefix + LogPrefix);
    _testOperation.AddRoutes(server, prefix + TestPrefix);
}

// The addresses are built again from the prefix, so it must be the one given to AddRoutes.
void PublicWebServices::Remove(IWebServer& server, const std::string& prefix)
{
    _versionQuery.Remove(server, prefix);
    _files.Remove(server, prefix + FilePrefix);
    _screenQuery.Remove(server, prefix + ScreenPrefix);
    _logOperation.Remove(server, prefix + LogPrefix);
    _logQuery.Remove(server, prefix + LogPrefix);
    _testOperation.Remove(server, prefix + TestPrefix);
}

std::shared_ptr<PublicWebServices> PublicWebServicesFactory::Create() const
{
    // The settings are copied into each bundle, so this factory object may be released before the
    // bundles it made.
    return std::make_shared<PublicWebServices>(_factory, _logger, _settings);
}

} // namespace Oru::DevireController::Communication
