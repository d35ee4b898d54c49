// The log routes: log names, the log back end's file and the size, range and tail routes over the log folder.
#include "Oru/DevireController/TestDriver/Operations/LogQuery.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/TestDriver/Operations/FileQuery.h"
#include "Oru/DevireController/TestDriver/Operations/IFileQuery.h"
#include "Oru/DevireController/Web/DecodeUrl.h"
#include "Oru/DevireController/Web/Request.h"
#include "Oru/DevireController/Web/Split.h"
#include "Oru/DevireController/Web/ToInt.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/Log4CPlusLogger.h"

#include <fcntl.h>

#include <utility>
#include <vector>

namespace Oru::DevireController {

using Communication::IConnection;

namespace {

// Maps log names to files in the log folder and serves their size, a byte range or their last
// lines. AddRoutes first lets Initialize take the folder and default name from the logger, then
// registers the handlers. A route decodes the name, opens it through OpenChecked and measures that
// same descriptor before handing it to the response. In-process callers use Current and Content by
// name instead, where an absolute path skips the name check. The default name is shared between
// threads and is read and written under the mutex.
const char* const CurrentUri = "/current";
const char* const ContentUri = "/content";
const char* const TailUri = "/tail";
constexpr int DefaultTailCount = 10;

// The first item URL-decoded, empty when there is none or it is empty.
std::string DecodedName(const std::vector<std::string_view>& items)
{
    // The query is split before it is decoded, so a comma written as %2C stays part of the name
    // instead of starting the next item.
    return !items.empty() && !items[0].empty() ? Communication::DecodeUrl(items[0]) : std::string();
}

} // namespace

LogQuery::LogQuery(ILogger* logger, Communication::ResponseFactory& factory, IFileQuery& files,
                   std::string defaultFileName)
    : _logger(logger), _factory(factory), _files(files), _defaultFileName(std::move(defaultFileName))
{
}

void LogQuery::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    // Runs before any handler is registered, so the first request already sees the appender's
    // folder and default name.
    Initialize();
    server.AddGetHandler(prefix + CurrentUri, [this](IConnection& connection) {
        const std::string query = Communication::GetQuery(connection);
        const std::string name = query.empty() ? query : Communication::DecodeUrl(query);
        const Communication::FileDescriptor file = OpenChecked(name, O_RDONLY);
        return _factory.CreateSuccess(connection,
                                      std::to_string(static_cast<long long>(Communication::FileSize(file.Get()))),
                                      "text/plain");
    });
    server.AddGetHandler(prefix + ContentUri, [this](IConnection& connection) { return Content(connection); });
    server.AddGetHandler(prefix, [this](IConnection& connection) { return Content(connection); });
    server.AddGetHandler(prefix + TailUri, [this](IConnection& connection) { return Tail(connection); });
}

void LogQuery::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    server.RemoveHandler(prefix + CurrentUri);
    server.RemoveHandler(prefix + ContentUri);
    server.RemoveHandler(prefix);
    server.RemoveHandler(prefix + TailUri);
}

std::string LogQuery::DefaultName() const
{
    // Returns a copy made under the lock, so the caller never holds a reference that Initialize
    // could change.
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _defaultFileName;
}

std::string LogQuery::FileName(std::string_view name) const
{
    const std::string folder = _files.Directory();
    // An empty name stands for the default and skips this first check; the default still passes
    // the second one below.
    if (!name.empty())
        CheckFileName(name, folder);
    std::string fileName = name.empty() ? DefaultName() : std::string(name);
    const std::string extension = ".log";
    // The length test comes first because size() - 4 would wrap around for shorter names. "trace"
    // becomes "trace.log", while "trace.log" stays as it is.
    if (fileName.size() < extension.size() || fileName.compare(fileName.size() - extension.size(), extension.size(),
                                                               extension) != 0)
        fileName += extension;
    // The file actually read: a link named like the log must not lead outside either.
    CheckFileName(fileName, folder);
    return fileName;
}

std::string LogQuery::FilePath(std::string_view name) const
{
    return _files.FilePath(FileName(name));
}

std::string LogQuery::InProcessPath(std::string_view name) const
{
    return !name.empty() && name.front() == '/' ? std::string(name) : FilePath(name);
}

int64_t LogQuery::Current(std::string_view name) const
{
    return _files.Size(InProcessPath(name));
}

std::string LogQuery::Content(std::string_view name, int64_t begin, int64_t end) const
{
    return _files.Content(InProcessPath(name), begin, end);
}

Communication::FileDescriptor LogQuery::OpenChecked(std::string_view name, int flags) const
{
    return _files.OpenChecked(FileName(name), flags);
}

std::string LogQuery::Tail(std::string_view name, int count) const
{
    return _files.Tail(FileName(name), count);
}

void LogQuery::Initialize()
{
    const auto* backEnd = dynamic_cast<const oru::logging::impl_log4cplus::Log4CPlusLogger*>(_logger);
    if (backEnd == nullptr)
        return;
    const std::string path = backEnd->FilePath();
    if (path.empty())
        return;
    const std::size_t slash = path.rfind('/');
    // The folder keeps its trailing slash: "/var/log/a.log" gives "/var/log/" and "a.log".
    // "/a.log" and "a.log" both give an empty folder and "a.log".
    _files.SetDirectory(slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash + 1));
    Oru::Wy::Core::MutexLock lock(_mutex);
    _defaultFileName = slash == std::string::npos ? path : path.substr(slash + 1);
}

LogQuery::Response LogQuery::Content(IConnection& connection) const
{
    const std::string query = Communication::GetQuery(connection);
    // The items are views into query, which therefore has to stay alive and unchanged until the
    // last of them is converted.
    const std::vector<std::string_view> items = Communication::Split(query, ',');
    const std::string name = DecodedName(items);
    // "a,100,200" gives begin 100 and end 200; a missing number counts as 0. A negative begin is
    // refused before the file is opened.
    const int64_t begin = items.size() >= 2 ? Communication::ToInt(items[1]) : 0;
    const int64_t end = items.size() >= 3 ? Communication::ToInt(items[2]) : 0;
    PRECONDITION(begin >= 0);
    Communication::FileDescriptor file = OpenChecked(name, O_RDONLY);
    int64_t first = 0;
    int64_t length = 0;
    ContentRange(Communication::FileSize(file.Get()), begin, end, first, length);
    // Ownership of the descriptor moves to the response here, so the range has to be worked out
    // from it beforehand.
    return _factory.CreateFileSuccess(connection, std::move(file), first, length, "text/plain");
}

LogQuery::Response LogQuery::Tail(IConnection& connection) const
{
    const std::string query = Communication::GetQuery(connection);
    const std::vector<std::string_view> items = Communication::Split(query, ',');
    std::string name = DecodedName(items);
    int count = DefaultTailCount;
    // With two items the first is the name even if it is a number: "20,5" asks for 5 lines of
    // 20.log. Alone, "20" asks for 20 lines of the default log, because an item starting with a
    // digit is then read as a count and the name is cleared.
    if (items.size() >= 2) {
        count = Communication::ToInt(items[1]);
    } else if (items.size() == 1 && !name.empty() && name[0] >= '0' && name[0] <= '9') {
        count = Communication::ToInt(name);
        name.clear();
    }
    Communication::FileDescriptor file = OpenChecked(name, O_RDONLY);
    const int64_t size = Communication::FileSize(file.Get());
    // The size is read once and used for both start and length. With size 1000 and start 940 the
    // answer is 60 bytes, even if the appender adds more meanwhile.
    const int64_t start = TailStart(file.Get(), size, count);
    return _factory.CreateFileSuccess(connection, std::move(file), start, size - start, "text/plain");
}

} // namespace Oru::DevireController
