// The key-mapping route and the reading of its file.
#include "Oru/DevireController/TestDriver/Operations/KeysMappingQuery.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/Wy/Core/ExceptionLogger.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <utility>

namespace Oru::DevireController {

using Communication::IConnection;
using Communication::IServerResponse;

namespace {

// Serves the bytes of one JSON file over HTTP GET. Registering the route loads the file into a
// shared, immutable string, and a request hands the current string to the response factory without
// touching the disk. The mutex covers only the pointer to that string: loading builds the new text
// outside the lock and swaps it in, while a request copies the pointer and reads the text after
// the lock is released.
const char* const KeysMappingUri = "/keysMapping";

} // namespace

KeysMappingQuery::KeysMappingQuery(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules,
                                   std::string filePath)
    : _logger(logger), _factory(factory), _modules(modules), _filePath(std::move(filePath)),
      _content(std::make_shared<const std::string>())
{
}

void KeysMappingQuery::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    // Must come before the registration: until the first reading _content is the empty string from
    // the constructor, which the factory refuses as JSON.
    ReadFile();
    server.AddGetHandler(prefix + KeysMappingUri, [this](IConnection& connection) { return Mapping(connection); });
}

void KeysMappingQuery::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    server.RemoveHandler(prefix + KeysMappingUri);
}

std::unique_ptr<IServerResponse> KeysMappingQuery::Mapping(IConnection& connection) const
{
    // The temporary pointer from Content lives until this statement ends, so the text survives the
    // factory call even if ReadFile swaps in another meanwhile.
    return _factory.CreateJsonSuccess(connection, *Content());
}

void KeysMappingQuery::ReadFile()
{
    auto content = std::make_shared<std::string>();
    try {
        std::ifstream file(_filePath, std::ios::binary);
        if (file)
            content->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (...) {
        // Whatever was read before the failure is dropped, so a truncated document is not
        // published.
        content->clear();
        if (_logger != nullptr)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
    }
    std::shared_ptr<const std::string> published = std::move(content);
    Oru::Wy::Core::MutexLock lock(_mutex);
    // Afterwards `published` holds the old text. It is declared before the lock and so destroyed
    // after it, which keeps the freeing of a last reference outside the mutex.
    std::swap(_content, published);
}

std::shared_ptr<const std::string> KeysMappingQuery::Content() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _content;
}

} // namespace Oru::DevireController
