// The route that serves the panel's key-mapping file unchanged.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/Wy/Core/System/Mutex.h"
#include "Oru/Wy/Core/System/ThreadSafety.h"

#include <memory>
#include <string>

namespace Oru::DevireController {

namespace Communication {
class IServerResponse;
class ResponseFactory;
} // namespace Communication

class IModules;

// AddRoutes reads the file on the program's thread; the route runs on the
// web server's worker threads and serves the text of the last reading.
class KeysMappingQuery : public Communication::IRouter
{
public:
    static constexpr const char* DefaultFilePath = "/usr/share/config/devire-key-mapping.json";

    // The logger may be null. The factory and the lookup must outlive the route.
    KeysMappingQuery(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules,
                     std::string filePath = DefaultFilePath);

    // Reads the file, then registers GET prefix/keysMapping.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // The text as JSON; an empty text or one that is no object fails the
    // factory's precondition.
    // Threads: web.
    std::unique_ptr<Communication::IServerResponse> Mapping(Communication::IConnection& connection) const;
    // Replaces the content with the file's bytes, or with an empty text when
    // the file does not open or its reading fails (which is logged).
    // Threads: main.
    void ReadFile();

private:
    std::shared_ptr<const std::string> Content() const;

    ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    [[maybe_unused]] IModules& _modules;
    const std::string _filePath;
    // Guards the _content pointer, which a new reading replaces while the
    // route may serve the text it points to; the texts never change.
    mutable Oru::Wy::Core::Mutex _mutex;
    std::shared_ptr<const std::string> _content ORU_GUARDED_BY(_mutex);
};

} // namespace Oru::DevireController
