// The routes that write texts into the program's log and clear a log file.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"

#include <memory>
#include <string>

namespace Oru::DevireController {

namespace Communication {
class IServerResponse;
class ResponseFactory;
} // namespace Communication

class ILogQuery;

// AddRoutes and Remove run on the program's thread; the routes run on the
// web server's worker threads, several at a time, and log from there.
class LogOperation : public Communication::IRouter
{
public:
    using Response = std::unique_ptr<Communication::IServerResponse>;

    // The logger may be null. The factory and the log query must outlive the routes.
    LogOperation(ILogger* logger, Communication::ResponseFactory& factory, const ILogQuery& logQuery);

    // POST prefix/clear, prefix/info, prefix/debug and prefix/trace.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // The text URL-decoded, with line breaks and other control characters
    // written as escapes (\r, \n, \t, \xHH), so that it stays one log line.
    // Nothing without a logger or below its level.
    // Threads: web.
    void Log(oru::logging::ILogger::Level level, const std::string& text) const;

    // The raw query names the log file. The file is emptied in place, so that
    // an appender that holds it open keeps writing into it, and holds "."
    // afterwards; a file that does not exist or cannot be written is answered
    // 400 "Cannot remove file <path>".
    // Threads: web.
    Response Clear(Communication::IConnection& connection) const;

private:
    Response LogQueryText(Communication::IConnection& connection, oru::logging::ILogger::Level level) const;

    ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    const ILogQuery& _logQuery;
};

} // namespace Oru::DevireController
