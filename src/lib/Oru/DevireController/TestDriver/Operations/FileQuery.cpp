// The file routes: name checks, sizes, byte ranges with their content types, and the backward search of the tail.
#include "Oru/DevireController/TestDriver/Operations/FileQuery.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Web/DecodeUrl.h"
#include "Oru/DevireController/Web/OpenBeneath.h"
#include "Oru/DevireController/Web/Request.h"
#include "Oru/DevireController/Web/Split.h"
#include "Oru/DevireController/Web/ToInt.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

namespace Oru::DevireController {

using Communication::IConnection;

namespace {

// These follow the route prefix. The bare prefix is a route too and answers like the content one.
const char* const SizeUri = "/size";
const char* const ContentUri = "/content";
const char* const TailUri = "/tail";
const char* const NameSyntax = "Specify the file name with ?file.ext uri syntax";

// Does not return, so callers can end a branch with it without a return value.
[[noreturn]] void Refuse(std::string_view name)
{
    throw Oru::Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition allowed",
                                                 "Refused file name " + std::string(name));
}

// An absolute name, a ".." component or a NUL byte.
bool LeavesFolder(std::string_view name)
{
    // Needed before front(), which has no defined result on an empty text.
    if (name.empty())
        return false;
    if (name.front() == '/' || name.find('\0') != std::string_view::npos)
        return true;
    // Whole components are compared: "a..b/c" passes, while "a/../b" is refused even though it
    // would resolve inside the folder.
    for (const std::string_view component : Communication::Split(name, '/')) {
        if (component == "..")
            return true;
    }
    return false;
}

// The name as given and URL-decoded.
bool LeavesFolderDecoded(std::string_view name)
{
    // Both forms are tested because either may name the file: "%2e%2e/x" has no ".." component as
    // given but decodes to "../x".
    return LeavesFolder(name) || (!name.empty() && LeavesFolder(Communication::DecodeUrl(name)));
}

// The text from the last '.' when a character follows it and no '/' does.
std::string_view Extension(std::string_view path)
{
    // "/tmp/a.txt" gives ".txt". "/tmp/a.d/file" gives nothing, because a '/' follows the dot, and
    // neither does "name.", which ends with it.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == path.size() || path.find('/', dot) != std::string_view::npos)
        return {};
    return path.substr(dot);
}

std::filesystem::path RealPath(std::string_view path, std::error_code& error)
{
    // weakly_canonical follows links for the part of the path that exists and only normalises the
    // rest, so a path to a file that does not exist still gets an answer.
    return std::filesystem::weakly_canonical(std::filesystem::absolute(std::filesystem::path(path), error), error);
}

// The named components of a path made absolute and normalised without looking at the disk.
std::vector<std::string> LexicalParts(std::string_view path)
{
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::path(path), error).lexically_normal();
    std::vector<std::string> parts;
    // Dropping empty parts makes "/var/log/" and "/var/log" equal: both give "var" and "log".
    for (const std::filesystem::path& part : absolute.relative_path()) {
        if (!part.empty())
            parts.push_back(part.string());
    }
    return parts;
}

// The first of `folders` that `path` lies in lexically, and the rest of the path below it.
bool FindBaseFolder(std::string_view path, const std::vector<std::string>& folders, std::string& folder,
                    std::string& relative)
{
    // Comparing components and not characters keeps "/tmpfile" from counting as a path in "/tmp".
    const std::vector<std::string> parts = LexicalParts(path);
    for (const std::string& candidate : folders) {
        const std::vector<std::string> base = LexicalParts(candidate);
        // The size test must come first, as std::equal reads as many parts of the path as the base
        // has.
        if (base.size() > parts.size() || !std::equal(base.begin(), base.end(), parts.begin()))
            continue;
        // The first match wins, so the order of the folders matters when one contains another.
        folder = candidate;
        relative.clear();
        // Rejoins what is left below the base: "/var/log/app/x.log" with the base "/var/log" gives
        // "app/x.log". A path equal to the base leaves this empty.
        for (std::size_t index = base.size(); index < parts.size(); ++index)
            relative += (relative.empty() ? "" : "/") + parts[index];
        return true;
    }
    return false;
}

// Searches a window of a file backwards for line breaks, one chunk at a time.
class BackwardSearch
{
public:
    // Bounds the memory of one search however large the window is.
    static constexpr int64_t ChunkSize = 64 * 1024;

    // Borrows the descriptor, which the caller keeps open during the search. The loaded range
    // starts empty, so the first access reads from the file.
    BackwardSearch(int fd, int64_t windowStart) : _fd(fd), _windowStart(windowStart), _buffer(ChunkSize) {}

    // Whether the byte at `index` (inside the window) is a line break.
    bool IsBreak(int64_t index)
    {
        Load(index);
        const char c = _buffer[static_cast<std::size_t>(index - _start)];
        return c == '\n' || c == '\f';
    }

    // The index of the last line break at or before `index`, -1 when the window has none there.
    int64_t LastBreak(int64_t index)
    {
        while (index >= _windowStart) {
            Load(index);
            const char* begin = _buffer.data();
            // Counts the bytes from the chunk's start up to and including index; bytes loaded
            // after index must not be searched.
            const auto count = static_cast<std::size_t>(index - _start + 1);
            const auto* feed = static_cast<const char*>(::memrchr(begin, '\n', count));
            const auto* form = static_cast<const char*>(::memrchr(begin, '\f', count));
            // The later of the two breaks is wanted. std::less orders pointers even when one is
            // null, which a plain comparison does not promise.
            const char* found = std::max(feed, form, std::less<const char*>());
            if (found != nullptr)
                return _start + (found - begin);
            // No break in this chunk, so the search goes on with the byte just before it, and the
            // next Load reads the chunk ending there.
            index = _start - 1;
        }
        return -1;
    }

private:
    // Makes the buffer hold `index`, reading the chunk that ends with it.
    void Load(int64_t index)
    {
        // The buffer holds the half-open range from _start to _end, so stepping back inside it
        // costs no read.
        if (index >= _start && index < _end)
            return;
        // The chunk ends at index because the search only moves backwards. With a window from 0,
        // index 99999 loads bytes 34464 to 99999; the next index, 34463, loads 0 to 34463.
        _end = index + 1;
        _start = std::max(_windowStart, _end - ChunkSize);
        const int64_t read =
            Communication::ReadAt(_fd, _buffer.data(), static_cast<std::size_t>(_end - _start), _start);
        // A shorter read means that the file no longer has the bytes its measured size promised,
        // or that the read failed.
        const bool complete = read == _end - _start;
        PRECONDITION(complete, "The file changed while its tail was read");
    }

    const int _fd;
    const int64_t _windowStart;
    std::vector<char> _buffer;
    int64_t _start = 0;
    int64_t _end = 0;
};

// The content type of a route answer by the path's extension; binary types get the binary ending.
std::string ContentType(std::string_view extension, bool& binary)
{
    // The comparisons below are exact, dot and case included, so ".JPG" falls through to the octet
    // stream.
    binary = false;
    if (extension == ".log" || extension == ".txt" || extension == ".cfg" || extension == ".sh")
        return "text/plain";
    if (extension == ".htm" || extension == ".html")
        return "text/html";
    if (extension == ".json")
        return "application/json";
    // From here on each type is binary, including the fallback for an unknown or missing
    // extension.
    binary = true;
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".png")
        return "image/png";
    if (extension == ".bmp")
        return "image/bmp";
    return "application/octet-stream";
}

} // namespace

std::vector<std::string> FileQuery::DefaultBaseFolders()
{
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    // PREFIX=/opt adds "/opt/share"; when it is unset, "/usr/share" is simply listed twice.
    const char* prefix = std::getenv("PREFIX");
    return {"/tmp", "/var/log", "/usr/share", "/media", std::string(prefix == nullptr ? "/usr" : prefix) + "/share"};
}

FileQuery::FileQuery(ILogger* logger, Communication::ResponseFactory& factory, std::string directory,
                     std::vector<std::string> baseFolders)
    : _logger(logger), _factory(factory), _directory(std::move(directory)), _baseFolders(std::move(baseFolders))
{
}

// The handlers capture this, so the group must outlive its routes. Remove needs the same prefix to
// find them again.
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

// Returns a copy, so the lock is held only for the copying and not while callers work on the disk.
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

// Takes the lock through Directory, so it sees a directory set by SetDirectory from the next call
// on.
std::string FileQuery::FilePath(std::string_view fileName) const
{
    PRECONDITION(!fileName.empty());
    return Oru::Wy::Core::Path::Combine(Directory(), fileName);
}

void FileQuery::CheckName(std::string_view fileName) const
{
    PRECONDITION(!fileName.empty());
    // One copy decides which of the two rules applies: a bound directory, or the base folders when
    // it is empty.
    const std::string directory = Directory();
    if (!directory.empty()) {
        CheckFileName(fileName, directory);
        return;
    }
    // System calls end a path at a NUL byte, so the path opened would be shorter than the one
    // checked.
    if (fileName.find('\0') != std::string_view::npos)
        Refuse(fileName);
    const std::string path = FilePath(fileName);
    // One matching folder is enough. With no match, or an empty list, the name is refused.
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
    // An error here, such as a missing file, also yields false; the stream then stays closed and
    // the precondition below reports it.
    if (std::filesystem::is_regular_file(path, error))
        stream.open(path, std::ios::binary);
    const bool file = stream.is_open();
    PRECONDITION(file, "File " + path + " doesn't exist");
    return stream;
}

Communication::FileDescriptor FileQuery::OpenChecked(std::string_view name, int flags) const
{
    PRECONDITION(!name.empty());
    ::sync();
    const std::string path = FilePath(name);
    // With a directory, this and the name are what gets opened. Without one, FindBaseFolder
    // replaces both: "/var/log/app/x.log" becomes the folder "/var/log" and the relative name
    // "app/x.log".
    std::string folder = Directory();
    std::string relative(name);
    if (!folder.empty()) {
        if (LeavesFolderDecoded(name))
            Refuse(name);
    } else if (name.find('\0') != std::string_view::npos || !FindBaseFolder(path, _baseFolders, folder, relative)) {
        Refuse(name);
    }
    // Non-blocking, so that a FIFO cannot hold the worker before it is refused.
    Communication::FileDescriptor opened = Communication::OpenBeneath(folder, relative, flags | O_NONBLOCK);
    // errno belongs to the failed open only while no other call comes between. These two values
    // are answered as a refused name, other failures as a file that doesn't exist.
    if (!opened.IsValid() && (errno == ELOOP || errno == EXDEV))
        Refuse(name);
    struct stat status{};
    // Asks the open descriptor and not the path, so the file tested is the one read later, even if
    // the path is replaced meanwhile.
    const bool file = opened.IsValid() && ::fstat(opened.Get(), &status) == 0 && S_ISREG(status.st_mode);
    PRECONDITION(file, "File " + path + " doesn't exist");
    return opened;
}

int64_t FileQuery::Size(std::string_view name) const
{
    std::ifstream file = Open(name);
    file.seekg(0, std::ios::end);
    return static_cast<int64_t>(file.tellg());
}

std::string FileQuery::All(std::string_view name) const
{
    // An end of 0 stands for the end of the file.
    return Content(name, 0, 0);
}

std::string FileQuery::Content(std::string_view name, int64_t begin, int64_t end) const
{
    PRECONDITION(begin >= 0);
    std::ifstream file = Open(name);
    file.seekg(0, std::ios::end);
    int64_t first = 0;
    int64_t length = 0;
    // Checks and resolves the range against the size just measured. If the file shrinks
    // afterwards, Read returns fewer bytes.
    ContentRange(static_cast<int64_t>(file.tellg()), begin, end, first, length);
    file.seekg(first);
    return Read(file, static_cast<uint64_t>(length));
}

std::string FileQuery::Tail(std::string_view name, int count) const
{
    std::ifstream file = Open(name);
    file.seekg(0, std::ios::end);
    const auto size = static_cast<uint64_t>(file.tellg());
    // Only the end of the file is read: 10 lines look at no more than the last 800 bytes.
    const uint64_t length = std::min(size, GuessBytes(count));
    file.seekg(static_cast<std::streamoff>(size - length));
    const std::string window = Read(file, length);
    // A count of 0 or below gives the last 80 bytes uncut, as GuessBytes counts at least one line.
    if (count <= 0)
        return window;
    // 0 stands for the end of the window.
    std::size_t pos = 0;
    for (int line = 0; line < count; ++line) {
        const std::size_t index = LastLineIndex(window, pos, LineBreaks);
        // Too few breaks for the count: the whole window is the answer, and it may start in the
        // middle of a line when the file is longer.
        if (index == std::string::npos)
            return window;
        // At least 1, so it cannot be mistaken for the 0 of the first round. For "a\nb\nc\n" and
        // two lines, pos becomes 4, then 2, which leaves "b\nc\n".
        pos = index + 1;
    }
    return window.substr(pos);
}

FileQuery::Response FileQuery::Size(IConnection& connection) const
{
    const std::string fileName = Communication::GetQuery(connection);
    PRECONDITION(!fileName.empty(), NameSyntax);
    // Checks the real path first; OpenChecked then applies its own name rules and opens the file
    // without following links.
    CheckName(fileName);
    const Communication::FileDescriptor file = OpenChecked(fileName, O_RDONLY);
    return _factory.CreateSuccess(connection, std::to_string(static_cast<long long>(Communication::FileSize(file.Get()))),
                                  "text/plain");
}

FileQuery::Response FileQuery::Tail(IConnection& connection) const
{
    const std::string query = Communication::GetQuery(connection);
    // The items are views into query, which must stay alive and unchanged while they are used.
    const std::vector<std::string_view> items = Communication::Split(query, ',');
    const std::size_t count = items.size();
    PRECONDITION(count, NameSyntax);
    const std::string_view name = items[0];
    CheckName(name);
    // Converted before the file is opened, so the descriptor is not yet needed if the count is
    // bad.
    const int lines = count >= 2 ? Communication::ToInt(items[1]) : DefaultTailCount;
    Communication::FileDescriptor file = OpenChecked(name, O_RDONLY);
    const int64_t size = Communication::FileSize(file.Get());
    const int64_t start = TailStart(file.Get(), size, lines);
    // Start and length come from the same measured size, so lines appended in the meantime are not
    // part of the answer. The descriptor moves into the response.
    return _factory.CreateFileSuccess(connection, std::move(file), start, size - start, "text/plain");
}

FileQuery::Response FileQuery::Content(IConnection& connection) const
{
    const std::string query = Communication::GetQuery(connection);
    const std::vector<std::string_view> items = Communication::Split(query, ',');
    // Decoding after the split lets a name contain a comma written as "%2C". A missing name
    // becomes empty, which CheckName rejects.
    const std::string name = !items.empty() && !items[0].empty() ? Communication::DecodeUrl(items[0]) : std::string();
    CheckName(name);
    // Serves only to find the extension; the reading goes through the descriptor below.
    const std::string path = FilePath(name);
    const int64_t begin = items.size() >= 2 ? Communication::ToInt(items[1]) : 0;
    const int64_t end = items.size() >= 3 ? Communication::ToInt(items[2]) : 0;
    // Stops a negative begin before the file is opened.
    PRECONDITION(begin >= 0);
    Communication::FileDescriptor file = OpenChecked(name, O_RDONLY);
    int64_t first = 0;
    int64_t length = 0;
    ContentRange(Communication::FileSize(file.Get()), begin, end, first, length);
    bool binary = false;
    const std::string type = ContentType(Extension(path), binary);
    if (binary)
        return _factory.CreateBinaryFileSuccess(connection, std::move(file), first, length, type);
    return _factory.CreateFileSuccess(connection, std::move(file), first, length, type);
}

} // namespace Oru::DevireController

void CheckFileName(std::string_view fileName, std::string_view directory)
{
    PRECONDITION(!fileName.empty());
    // The name test runs first and spares the disk for names it already refuses. The real path
    // then catches what the text cannot show, such as a link that leads out of the directory.
    if (Oru::DevireController::LeavesFolderDecoded(fileName) ||
        !IsInsideFolder(Oru::Wy::Core::Path::Combine(directory, fileName), directory.empty() ? "." : directory))
        Oru::DevireController::Refuse(fileName);
}

bool IsInsideFolder(std::string_view path, std::string_view folder)
{
    std::error_code error;
    const std::filesystem::path realPath = Oru::DevireController::RealPath(path, error);
    // A path that cannot be resolved counts as outside, so a failure leads to a refusal.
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
        // The path lies outside when it ends before the folder does or differs in one component;
        // "/tmpfile" is therefore not inside "/tmp".
        if (component == realPath.end() || *component != part)
            return false;
        ++component;
    }
    // All of the folder's components matched. The folder itself counts as inside too.
    return true;
}

uint64_t Read(std::ifstream& stream, char* buffer, uint64_t count)
{
    uint64_t done = 0;
    while (done < count && stream) {
        // Chunks of at most 1 MiB keep each request well within std::streamsize, whatever the
        // count.
        const auto chunk = static_cast<std::streamsize>(std::min<uint64_t>(count - done, 1u << 20));
        stream.read(buffer + done, chunk);
        // A last, short read sets the stream's fail state but still delivers bytes, so they are
        // counted before the loop condition ends the loop.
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
    // Checked before the cast to size_t, which could otherwise cut the count short where size_t is
    // narrower.
    PRECONDITION(count <= bytes.max_size());
    bytes.resize(static_cast<std::size_t>(count));
    // Trims the text to the bytes that arrived, so no zero padding remains after an early end of
    // the stream.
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
    // Nothing is left before the starting point: with pos 1 and a break at index 0 the skipped
    // break was the only character.
    if (pos < 1 + skipped)
        return std::string_view::npos;
    // A pos past the end is brought back to the last character. For "a\nb\n" from the end, the
    // break at 3 is skipped, the search starts at 2 and finds 1.
    std::size_t start = std::min(pos - 1 - skipped, text.size() - 1);
    // Decrementing inside the condition visits start down to 0 without the unsigned index wrapping
    // around in the body.
    for (std::size_t index = start + 1; index-- > 0;) {
        if (isDelimiter(index))
            return index;
    }
    return std::string_view::npos;
}

std::size_t LastLineIndex(const std::string& text, std::size_t pos, char delimiter)
{
    // The view covers the by-value parameter, which lives until the call returns.
    return LastLineIndex(std::string_view(text), pos, std::string_view(&delimiter, 1));
}

uint64_t GuessBytes(int count)
{
    // Widened before the multiplication, so a large count does not overflow int.
    return static_cast<uint64_t>(std::max(count, 1)) * Oru::DevireController::FileQuery::BytesPerLine;
}

void ContentRange(int64_t capacity, int64_t begin, int64_t end, int64_t& first, int64_t& length)
{
    PRECONDITION(begin >= 0);
    // A begin equal to the capacity is allowed and gives an empty range when end is 0, as for a
    // reader that has caught up with a growing file.
    PRECONDITION(begin <= capacity, "rolling occured");
    // For 100 bytes, begin 20 and end 50 give first 20 and length 30; an end of 0 or 500 is taken
    // as 100, giving length 80.
    const int64_t last = end > 0 && end <= capacity ? end : capacity;
    // Fails for an end before begin, such as 50 and 20, which would make the length negative.
    PRECONDITION(last >= begin);
    first = begin;
    length = last - begin;
}

int64_t TailStart(int fd, int64_t size, int count)
{
    // The smaller of the two is subtracted, so the start does not go below 0: 5000 bytes and 10
    // lines give 4200, 300 bytes give 0.
    const int64_t windowStart = size - static_cast<int64_t>(std::min<uint64_t>(static_cast<uint64_t>(size),
                                                                                 GuessBytes(count)));
    if (count <= 0)
        return windowStart;
    Oru::DevireController::BackwardSearch search(fd, windowStart);
    // As LastLineIndex: the break right before the current start does not count.
    int64_t start = size;
    for (int line = 0; line < count; ++line) {
        int64_t index = start - 1;
        // Needed in each round, as the break found last time sits right before the new start and
        // would be found again.
        if (index >= windowStart && search.IsBreak(index))
            --index;
        // The index can fall below the window, for instance in an empty file, and is then not
        // searched.
        const int64_t found = index >= windowStart ? search.LastBreak(index) : -1;
        // Matches Tail, which also gives the whole window when it holds too few breaks.
        if (found < 0)
            return windowStart;
        // The line starts after its break. For "a\nb\nc\n" and two lines, start goes from 6 to 4
        // and then to 2, the same place where Tail cuts.
        start = found + 1;
    }
    return start;
}
