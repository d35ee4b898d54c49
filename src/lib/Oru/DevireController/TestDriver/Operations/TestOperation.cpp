// The test-marker routes over the log query.
#include "Oru/DevireController/TestDriver/Operations/TestOperation.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/TestDriver/Operations/ILogQuery.h"
#include "Oru/DevireController/Web/Request.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <utility>

namespace Oru::DevireController {

using Communication::IConnection;

namespace {

// Marks the start and end of a test in the log and answers the log bytes in between. Begin stores
// the name and the log's size, and End measures again and reads the range. There is one current
// test, guarded by the mutex, so a new Begin from any client replaces the last. End clears
// nothing: repeated, it reads from the same start again, and without a Begin it reads from offset
// 0.
const char* const BeginUri = "/begin";
const char* const EndUri = "/end";

} // namespace

TestOperation::TestOperation(ILogger* logger, Communication::ResponseFactory& factory, ILogQuery& logs,
                             std::string logPath)
    : _logger(logger), _factory(factory), _logs(logs), _logPath(std::move(logPath))
{
}

void TestOperation::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    server.AddPostHandler(prefix + BeginUri, [this](IConnection& connection) { return Begin(connection); });
    server.AddPostHandler(prefix + EndUri, [this](IConnection& connection) { return End(connection); });
}

void TestOperation::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    server.RemoveHandler(prefix + BeginUri);
    server.RemoveHandler(prefix + EndUri);
}

TestOperation::Response TestOperation::Begin(IConnection& connection)
{
    std::string name = Communication::GetDecodedQuery(connection);
    Oru::Wy::Core::MutexLock lock(_mutex);
    _testName = std::move(name);
    // A log that cannot be measured fails here: the name is already the new one.
    _beginOffset = _logs.Current(_logPath);
    // Logged after measuring, so this marker lies inside the range that End reads. Only the logged
    // text is cleaned; TestName gives the name as received.
    ORU_LOG_INFO(_logger, "Test::Begin " << WithoutControlCharacters(_testName));
    return _factory.CreateSuccess(connection, "OK", "text/plain");
}

TestOperation::Response TestOperation::End(IConnection& connection)
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    ORU_LOG_INFO(_logger, "Test::End " << WithoutControlCharacters(_testName));
    // Measured after the end marker was logged: with a begin at 1000 and a size of 1600 now, the
    // range runs from 1000 to 1600.
    _endOffset = _logs.Current(_logPath);
    const std::string content = _logs.Content(_logPath, _beginOffset, _endOffset);
    return _factory.CreateSuccess(connection, content, "text/plain");
}

std::string TestOperation::TestName() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    // The copy is made before the lock is released, so a concurrent Begin cannot change it midway.
    return _testName;
}

} // namespace Oru::DevireController

std::string WithoutControlCharacters(std::string_view text)
{
    std::string clean(text);
    for (char& c : clean) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the < 0x20 test;
        // the cast keeps UTF-8 letters intact. "a\nb" becomes "a?b".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return clean;
}
