// The test-marker routes: begin and end markers in the log, and the log bytes written between them.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Oru::DevireController {

namespace Communication {
class IServerResponse;
class ResponseFactory;
} // namespace Communication

class ILogQuery;

// One current test for all clients. The markers measure and read the log
// file given at construction through the log query, in-process and by its
// absolute path. The routes run on the web server's worker threads and are
// serialised: one marker request at a time measures, logs and reads.
class TestOperation : public Communication::IRouter
{
public:
    using Response = std::unique_ptr<Communication::IServerResponse>;

    // The logger may be null (no markers are logged, the sizes are still
    // taken). The factory and the log query must outlive the routes.
    TestOperation(ILogger* logger, Communication::ResponseFactory& factory, ILogQuery& logs, std::string logPath);

    // POST prefix/begin and prefix/end.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // The URL-decoded query names the test (not split at ','); the log's size
    // is taken before "Test::Begin <name>" is logged at Info. "OK".
    // Threads: web.
    Response Begin(Communication::IConnection& connection) ORU_EXCLUDES(_mutex);
    // Logs "Test::End <name>" at Info, then answers the log's bytes from the
    // last begin up to its size after that marker.
    // Threads: web.
    Response End(Communication::IConnection& connection) ORU_EXCLUDES(_mutex);

    // Threads: any.
    const std::string& LogPath() const { return _logPath; }
    // Threads: any.
    std::string TestName() const ORU_EXCLUDES(_mutex);

private:
    ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    ILogQuery& _logs;
    const std::string _logPath;
    // Serialises the marker requests and guards the current test.
    mutable Oru::Wy::Core::Mutex _mutex;
    std::string _testName ORU_GUARDED_BY(_mutex);
    int64_t _beginOffset ORU_GUARDED_BY(_mutex) = 0;
    int64_t _endOffset ORU_GUARDED_BY(_mutex) = 0;
};

} // namespace Oru::DevireController

// The text with every control character (below a blank, and DEL) replaced
// by '?', so that a logged name cannot start a line of its own.
// Threads: any.
std::string WithoutControlCharacters(std::string_view text);
