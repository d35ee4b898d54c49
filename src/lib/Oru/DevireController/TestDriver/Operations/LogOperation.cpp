// The log routes that write: texts at a level with their control characters escaped, and the clearing of a log file.
#include "Oru/DevireController/TestDriver/Operations/LogOperation.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/TestDriver/Operations/ILogQuery.h"
#include "Oru/DevireController/Web/DecodeUrl.h"
#include "Oru/DevireController/Web/Request.h"

#include "Oru/Wy/Core/BaseException.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Oru::DevireController {

using Communication::IConnection;
using Level = oru::logging::ILogger::Level;

namespace {

// Turns POST requests into log records or empties a log file. The three level routes share
// LogQueryText, which passes the raw query to Log and answers success whether or not the level was
// admitted; Log checks the level, decodes the text, escapes it and writes it. Clear takes its path
// and its open descriptor from the log query, so the rules for log names are applied there and not
// here.
const char* const ClearUri = "/clear";
const char* const InfoUri = "/info";
const char* const DebugUri = "/debug";
const char* const TraceUri = "/trace";

// Keeps a record on one line by spelling out control characters. The byte 0x1B, for example, has
// the high half 1 and the low half 11, so it becomes the four characters \x1B. Printable
// characters and bytes from 0x80 up, such as UTF-8 sequences, pass unchanged.
std::string EscapeControls(const std::string& text)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up is negative; without the cast it would count
        // as below 0x20 and index the hex table out of bounds.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            escaped += "\\r";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
            escaped += std::string("\\x") + hex[byte >> 4] + hex[byte & 0x0F];
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

LogOperation::LogOperation(ILogger* logger, Communication::ResponseFactory& factory, const ILogQuery& logQuery)
    : _logger(logger), _factory(factory), _logQuery(logQuery)
{
}

void LogOperation::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    server.AddPostHandler(prefix + ClearUri, [this](IConnection& connection) { return Clear(connection); });
    server.AddPostHandler(prefix + InfoUri,
                          [this](IConnection& connection) { return LogQueryText(connection, Level::Info); });
    server.AddPostHandler(prefix + DebugUri,
                          [this](IConnection& connection) { return LogQueryText(connection, Level::Debug); });
    server.AddPostHandler(prefix + TraceUri,
                          [this](IConnection& connection) { return LogQueryText(connection, Level::Trace); });
}

void LogOperation::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    server.RemoveHandler(prefix + ClearUri);
    server.RemoveHandler(prefix + InfoUri);
    server.RemoveHandler(prefix + DebugUri);
    server.RemoveHandler(prefix + TraceUri);
}

void LogOperation::Log(Level level, const std::string& text) const
{
    if (!Admits(_logger, level))
        return;
    // Decoding has to come before escaping: %0A is harmless text until it is decoded, and the line
    // feed it yields must still be escaped.
    const std::string decoded = text.empty() ? text : Communication::DecodeUrl(text);
    _logger->Log(level, EscapeControls(decoded), __FILE__, __LINE__);
}

LogOperation::Response LogOperation::LogQueryText(IConnection& connection, Level level) const
{
    Log(level, Communication::GetQuery(connection));
    return _factory.CreateSuccess(connection, std::string_view(), "text/plain");
}

LogOperation::Response LogOperation::Clear(IConnection& connection) const
{
    const std::string name = Communication::GetQuery(connection);
    // Resolved outside the try block, so an exception for a refused name leaves Clear, while a
    // failure to open the file is caught below and becomes the 400 answer.
    const std::string path = _logQuery.FilePath(name);
    // The file opened is the one emptied: a link swapped in after the name's
    // check leads nowhere.
    Communication::FileDescriptor file;
    try {
        file = _logQuery.OpenChecked(name, O_WRONLY);
    } catch (const Oru::Wy::Core::BaseException&) {
        file = Communication::FileDescriptor();
    }
    if (!file.IsValid())
        return _factory.CreateClientFailure(connection, "Cannot remove file " + path, "text/plain", 400);
    // Emptied in place rather than removed: the appender that holds the file
    // open would write on into the removed one.
    if (::ftruncate(file.Get(), 0) == 0) {
        // The descriptor is fresh, so its offset is 0 and the mark becomes the first byte. The
        // loop repeats the write just for EINTR; any other error ends it.
        const char mark = '.';
        while (::write(file.Get(), &mark, 1) < 0 && errno == EINTR) {
        }
    }
    return _factory.CreateSuccess(connection, path + " deleted", "text/plain");
}

} // namespace Oru::DevireController
