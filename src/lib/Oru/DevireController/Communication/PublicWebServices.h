// The public web services: the bundle of the version, file, screen, log and test-marker routes, and its factory.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/DevireController/TestDriver/Operations/FileQuery.h"
#include "Oru/DevireController/TestDriver/Operations/LogOperation.h"
#include "Oru/DevireController/TestDriver/Operations/LogQuery.h"
#include "Oru/DevireController/TestDriver/Operations/ScreenQuery.h"
#include "Oru/DevireController/TestDriver/Operations/TestOperation.h"
#include "Oru/DevireController/TestDriver/Operations/VersionQuery.h"
#include "Oru/Wy/Core/Version.h"

#include <memory>
#include <string>

namespace Oru::DevireController::Communication {

class ResponseFactory;

// The folders of the public bundle; tests give their own.
struct PublicWebServicesSettings
{
    std::string logFolder = LogQuery::DefaultFolder;
    std::string logFileName = LogQuery::DefaultFileName;
    std::string screenshotFolder = "/tmp/screenshot";
};

// Its members refer to earlier members, in the order declared. Its route
// handlers point into the bundle: it must outlive the routes it added
// (Remove them, or stop the server, before releasing it). Held by a shared
// pointer, never copied or moved. The log folder's and the screenshot
// folder's file groups serve the log and screen routes and are not mounted.
class PublicWebServices : public IRouter
{
public:
    // The controller library's version in the versions document.
    static constexpr Oru::Wy::Core::Version ControllerVersion{1, 0, 0, 0};

    // Fails with the versions route's exception when the environment gives
    // no absolute osVersionFilePath. The logger may be null; the factory
    // must outlive the bundle.
    PublicWebServices(ResponseFactory& factory, ILogger* logger, PublicWebServicesSettings settings = {});

    PublicWebServices(const PublicWebServices&) = delete;
    PublicWebServices& operator=(const PublicWebServices&) = delete;

    // In this order: the versions route at the prefix, the file routes at
    // prefix/file, the screen routes at prefix/screen, the log writing and
    // the log reading routes at prefix/log, the test markers at prefix/test.
    // Threads: main.
    void AddRoutes(IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(IWebServer& server, const std::string& prefix) override;

    // Threads: any.
    const TestOperation& GetTestOperation() const { return _testOperation; }

private:
    [[maybe_unused]] ILogger* const _logger;
    VersionQuery _versionQuery;
    FileQuery _files;
    FileQuery _logs;
    FileQuery _screenshots;
    LogQuery _logQuery;
    LogOperation _logOperation;
    TestOperation _testOperation;
    ScreenQuery _screenQuery;
};

// Keeps its arguments; each Create makes a new bundle from them.
class PublicWebServicesFactory
{
public:
    PublicWebServicesFactory(ResponseFactory& factory, ILogger* logger, PublicWebServicesSettings settings = {})
        : _factory(factory), _logger(logger), _settings(std::move(settings))
    {
    }

    // The bundle's constructor's exception leaves Create.
    // Threads: main.
    std::shared_ptr<PublicWebServices> Create() const;

private:
    ResponseFactory& _factory;
    ILogger* const _logger;
    const PublicWebServicesSettings _settings;
};

} // namespace Oru::DevireController::Communication
