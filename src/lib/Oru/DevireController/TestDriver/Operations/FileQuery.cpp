// The file routes: name checks, sizes, byte ranges with their content types, and the backward search of the tail.
#include "Oru/DevireController/TestDriver/Operations/FileQuery.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Web/DecodeUrl.h"
#include "Oru/DevireController/Web/Request.h"
#include "Oru/DevireController/Web/Split.h"
#include "Oru/DevireController/Web/ToInt.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Path.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Oru::DevireController {

using Communication::IConnection;

namespace {

const char* const SizeUri = "/size";
const char* const ContentUri = "/content";
const char* const TailUri = "/tail";
const char* const NameSyntax = "Specify the file name with ?file.ext uri syntax";

[[noreturn]] void Refuse(std::string_view name)
{
    throw Oru::Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition allowed",
                                                 "Refused file name " + std::string(name));
}

// An absolute name, a ".." component or a NUL byte.
bool LeavesFolder(std::string_view name)
{
    if (name.empty())
        return false;
    if (name.front() == '/' || name.find('\0') != std::string_view::npos)
        return true;
    for (const std::string_view component : Communication::Split(name, '/')) {
        if (component == "..")
            return true;
    }
    return false;
}

// The name as given and URL-decoded.
bool LeavesFolderDecoded(std::string_view name)
{
    return LeavesFolder(name) || (!name.empty() && LeavesFolder(Communication::DecodeUrl(name)));
}

// The text from the last '.' when a character follows it and no '/' does.
std::string_view Extension(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == path.size() || path.find('/', dot) != std::string_view::npos)
        return {};
    return path.substr(dot);
}

std::filesystem::path RealPath(std::string_view path, std::error_code& error)
{
    return std::filesystem::weakly_canonical(std::filesystem::absolute(std::filesystem::path(path), error), error);
}

} // namespace

std::vector<std::string> FileQuery::DefaultBaseFolders()
{
    const char* prefix = std::getenv("PREFIX");
    return {"/tmp", "/var/log", "/usr/share", "/media", std::string(prefix == nullptr ? "/usr" : prefix) + "/share"};
}

FileQuery::FileQuery(ILogger* logger, Communication::ResponseFactory& factory, std::string directory,
                     std::vector<std::string> baseFolders)
    : _logger(logger), _factory(factory), _directory(std::move(directory)), _baseFolders(std::move(baseFolders))
{
}

void FileQuery::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    server.AddGetHandler(prefix + SizeUri, [this](IConnection& connection) { return Size(connection); });
    server.AddGetHandler(prefix, [this](IConnection& connection) { return Content(connection); });
    server.AddGetHandler(prefix + ContentUri, [this](IConnection& connection) { return Content(connection); });
    server.AddGetHandler(prefix + TailUri, [this](IConnection& connection) { return Tail(connection); });
}

void FileQuery::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    server.RemoveHandler(prefix + SizeUri);
    server.RemoveHandler(prefix);
    server.RemoveHandler(prefix + ContentUri);
    server.RemoveHandler(prefix + TailUri);
}

std::string FileQuery::Directory() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _directory;
}

void FileQuery::SetDirectory(std::string directory)
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    _directory = std::move(directory);
}

std::string FileQuery::FilePath(std::string_view fileName) const
{
    PRECONDITION(!fileName.empty());
    return Oru::Wy::Core::Path::Combine(Directory(), fileName);
}

void FileQuery::CheckName(std::string_view fileName) const
{
    PRECONDITION(!fileName.empty());
    const std::string directory = Directory();
    if (!directory.empty()) {
        CheckFileName(fileName, directory);
        return;
    }
    if (fileName.find('\0') != std::string_view::npos)
        Refuse(fileName);
    const std::string path = FilePath(fileName);
    for (const std::string& folder : _baseFolders) {
        if (IsInsideFolder(path, folder))
            return;
    }
    Refuse(fileName);
}

std::ifstream FileQuery::Open(std::string_view name) const
{
    ::sync();
    const std::string path = FilePath(name);
    std::error_code error;
    // A folder would open and read as garbage, a FIFO would block the worker.
    std::ifstream stream;
    if (std::filesystem::is_regular_file(path, error))
        stream.open(path, std::ios::binary);
    const bool file = stream.is_open();
    PRECONDITION(file, "File " + path + " doesn't exist");
    return stream;
}

int64_t FileQuery::Size(std::string_view name) const
{
    std::ifstream file = Open(name);
    file.seekg(0, std::ios::end);
    return static_cast<int64_t>(file.tellg());
}

std::string FileQuery::All(std::string_view name) const
{
    return Content(name, 0, 0);
}

std::string FileQuery::Content(std::string_view name, int64_t begin, int64_t end) const
{
    PRECONDITION(begin >= 0);
    std::ifstream file = Open(name);
    file.seekg(0, std::ios::end);
    const auto capacity = static_cast<int64_t>(file.tellg());
    PRECONDITION(begin <= capacity, "rolling occured");
    const int64_t last = end > 0 && end <= capacity ? end : capacity;
    PRECONDITION(last >= begin);
    file.seekg(begin);
    return Read(file, static_cast<uint64_t>(last - begin));
}

std::string FileQuery::Tail(std::string_view name, int count) const
{
    std::ifstream file = Open(name);
    file.seekg(0, std::ios::end);
    const auto size = static_cast<uint64_t>(file.tellg());
    const uint64_t length = std::min(size, GuessBytes(count));
    file.seekg(static_cast<std::streamoff>(size - length));
    const std::string window = Read(file, length);
    if (count <= 0)
        return window;
    // 0 stands for the end of the window.
    std::size_t pos = 0;
    for (int line = 0; line < count; ++line) {
        const std::size_t index = LastLineIndex(window, pos, LineBreaks);
        if (index == std::string::npos)
            return window;
        pos = index + 1;
    }
    return window.substr(pos);
}

FileQuery::Response FileQuery::Size(IConnection& connection) const
{
    const std::string fileName = Communication::GetQuery(connection);
    PRECONDITION(!fileName.empty(), NameSyntax);
    CheckName(fileName);
    return _factory.CreateSuccess(connection, std::to_string(static_cast<long long>(Size(std::string_view(fileName)))),
                                  "text/plain");
}

FileQuery::Response FileQuery::Tail(IConnection& connection) const
{
    const std::string query = Communication::GetQuery(connection);
    const std::vector<std::string_view> items = Communication::Split(query, ',');
    const std::size_t count = items.size();
    PRECONDITION(count, NameSyntax);
    const std::string_view name = items[0];
    CheckName(name);
    const int lines = count >= 2 ? Communication::ToInt(items[1]) : DefaultTailCount;
    return _factory.CreateSuccess(connection, Tail(name, lines), "text/plain");
}

FileQuery::Response FileQuery::Content(IConnection& connection) const
{
    const std::string query = Communication::GetQuery(connection);
    const std::vector<std::string_view> items = Communication::Split(query, ',');
    const std::string name = !items.empty() && !items[0].empty() ? Communication::DecodeUrl(items[0]) : std::string();
    CheckName(name);
    const std::string path = FilePath(name);
    const int64_t begin = items.size() >= 2 ? Communication::ToInt(items[1]) : 0;
    const int64_t end = items.size() >= 3 ? Communication::ToInt(items[2]) : 0;
    const std::string data = Content(name, begin, end);

    const std::string_view extension = Extension(path);
    if (extension == ".log" || extension == ".txt" || extension == ".cfg" || extension == ".sh")
        return _factory.CreateSuccess(connection, data, "text/plain");
    if (extension == ".htm" || extension == ".html")
        return _factory.CreateSuccess(connection, data, "text/html");
    if (extension == ".json")
        return _factory.CreateSuccess(connection, data, "application/json");
    // The binary answers count their bytes in 32 bits.
    PRECONDITION(data.size() <= UINT_MAX);
    const auto size = static_cast<unsigned>(data.size());
    if (extension == ".jpg" || extension == ".jpeg")
        return _factory.CreateJpeg(connection, data.data(), size);
    if (extension == ".png")
        return _factory.CreatePng(connection, data.data(), size);
    if (extension == ".bmp")
        return _factory.CreateBmp(connection, data.data(), size);
    return _factory.CreateBinarySuccess(connection, data.data(), size, "application/octet-stream");
}

} // namespace Oru::DevireController

void CheckFileName(std::string_view fileName, std::string_view directory)
{
    PRECONDITION(!fileName.empty());
    if (Oru::DevireController::LeavesFolderDecoded(fileName) ||
        !IsInsideFolder(Oru::Wy::Core::Path::Combine(directory, fileName), directory.empty() ? "." : directory))
        Oru::DevireController::Refuse(fileName);
}

bool IsInsideFolder(std::string_view path, std::string_view folder)
{
    std::error_code error;
    const std::filesystem::path realPath = Oru::DevireController::RealPath(path, error);
    if (error)
        return false;
    const std::filesystem::path realFolder = Oru::DevireController::RealPath(folder, error);
    if (error)
        return false;
    auto component = realPath.begin();
    for (const std::filesystem::path& part : realFolder) {
        // A final '/' leaves an empty last part.
        if (part.empty())
            continue;
        if (component == realPath.end() || *component != part)
            return false;
        ++component;
    }
    return true;
}

uint64_t Read(std::ifstream& stream, char* buffer, uint64_t count)
{
    uint64_t done = 0;
    while (done < count && stream) {
        const auto chunk = static_cast<std::streamsize>(std::min<uint64_t>(count - done, 1u << 20));
        stream.read(buffer + done, chunk);
        const std::streamsize read = stream.gcount();
        if (read <= 0)
            break;
        done += static_cast<uint64_t>(read);
    }
    return done;
}

std::string Read(std::ifstream& stream, uint64_t count)
{
    std::string bytes;
    PRECONDITION(count <= bytes.max_size());
    bytes.resize(static_cast<std::size_t>(count));
    bytes.resize(static_cast<std::size_t>(Read(stream, bytes.data(), count)));
    return bytes;
}

std::size_t LastLineIndex(std::string_view text, std::size_t pos, std::string_view delimiters)
{
    if (text.empty() || delimiters.empty())
        return std::string_view::npos;
    if (pos == 0)
        pos = text.size();
    const auto isDelimiter = [&](std::size_t index) {
        return delimiters.find(text[index]) != std::string_view::npos;
    };
    // The break right before the starting point does not count.
    std::size_t skipped = pos - 1 < text.size() && isDelimiter(pos - 1) ? 1 : 0;
    if (pos < 1 + skipped)
        return std::string_view::npos;
    std::size_t start = std::min(pos - 1 - skipped, text.size() - 1);
    for (std::size_t index = start + 1; index-- > 0;) {
        if (isDelimiter(index))
            return index;
    }
    return std::string_view::npos;
}

std::size_t LastLineIndex(const std::string& text, std::size_t pos, char delimiter)
{
    return LastLineIndex(std::string_view(text), pos, std::string_view(&delimiter, 1));
}

uint64_t GuessBytes(int count)
{
    return static_cast<uint64_t>(std::max(count, 1)) * Oru::DevireController::FileQuery::BytesPerLine;
}
