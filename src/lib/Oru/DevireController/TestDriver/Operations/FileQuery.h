// The routes that read files over HTTP (size, content and byte ranges by extension, last lines), and the name checks.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/DevireController/TestDriver/Operations/IFileQuery.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Oru::DevireController {

namespace Communication {
class IServerResponse;
class ResponseFactory;
} // namespace Communication

// A group bound to a directory reads only inside it: its routes refuse
// absolute names, ".." components and NUL bytes, in the name as given and
// URL-decoded, and any name whose real path (symbolic links followed) leaves
// the directory. A group without a directory takes names as paths on the
// device, but reads only below its base folders, also checked on the real
// path. Refusals are PreCondition "allowed Refused file name <name>".
// The routes then open the file below its folder without following any link
// there (a link is refused like a name that leaves the folder) and read only
// what they opened, streaming it in bounded chunks.
//
// AddRoutes and Remove run on the program's thread; the routes run on the
// web server's worker threads, several at a time, each with its own stream.
class FileQuery : public Communication::IRouter, public IFileQuery
{
public:
    using Response = std::unique_ptr<Communication::IServerResponse>;

    // Line breaks of the tail: line feed and form feed.
    static constexpr const char* LineBreaks = "\n\f";
    static constexpr int BytesPerLine = 80;
    static constexpr int DefaultTailCount = 10;

    // "/tmp", "/var/log", "/usr/share", "/media" and PREFIX + "/share"
    // (PREFIX from the environment, "/usr" when it is not set).
    static std::vector<std::string> DefaultBaseFolders();

    // The logger may be null. The factory must outlive the group. The base
    // folders apply only without a directory.
    FileQuery(ILogger* logger, Communication::ResponseFactory& factory, std::string directory,
              std::vector<std::string> baseFolders = DefaultBaseFolders());

    // GET prefix/size, prefix, prefix/content and prefix/tail.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    std::string Directory() const override ORU_EXCLUDES(_mutex);
    void SetDirectory(std::string directory) override ORU_EXCLUDES(_mutex);
    std::string FilePath(std::string_view name) const override;
    int64_t Size(std::string_view name) const override;
    std::string All(std::string_view name) const override;
    // PreCondition "begin >= 0", "begin <= capacity rolling occured" (the file
    // is now shorter than begin) and "last >= begin" (an end before begin).
    std::string Content(std::string_view name, int64_t begin, int64_t end) const override;
    std::string Tail(std::string_view name, int count) const override;

    // Syncs the file systems, then opens the resolved path; PreCondition
    // "file File <path> doesn't exist" when it is no readable regular file.
    // Threads: any.
    std::ifstream Open(std::string_view name) const;
    // Syncs the file systems, then opens the name below the directory, or
    // below the base folder it lies in lexically, without following links;
    // refusals as CheckName's (a link met is one), and PreCondition "file File
    // <path> doesn't exist" when it is no regular file that opens.
    // Threads: any.
    Communication::FileDescriptor OpenChecked(std::string_view name, int flags) const override;

    // The raw query is the name.
    // Threads: web.
    Response Size(Communication::IConnection& connection) const;
    // name[,count]; the name is raw.
    // Threads: web.
    Response Tail(Communication::IConnection& connection) const;
    // name[,begin[,end]]; the name is URL-decoded. The content type follows
    // the path's extension.
    // Threads: web.
    Response Content(Communication::IConnection& connection) const;

    // The check of the routes (see the class); PreCondition "!fileName.empty()"
    // for an empty name.
    // Threads: any.
    void CheckName(std::string_view name) const;

private:
    [[maybe_unused]] ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    // Guards _directory, which the log routes move while other groups may read through this one.
    mutable Oru::Wy::Core::Mutex _mutex;
    std::string _directory ORU_GUARDED_BY(_mutex);
    const std::vector<std::string> _baseFolders;
};

} // namespace Oru::DevireController

// None of these keeps state. Threads: any.

// The check of a name that must stay inside `directory` (the working folder
// when empty): PreCondition "!fileName.empty()" for an empty name; PreCondition
// "allowed Refused file name <name>" for an absolute name, a ".." component
// or a NUL byte in the name as given or URL-decoded, or a real path outside
// the directory's.
void CheckFileName(std::string_view name, std::string_view directory);
// Whether the real path of `path` (symbolic links followed as far as the path
// exists) lies inside the real path of `folder`, or is it.
bool IsInsideFolder(std::string_view path, std::string_view folder);

// Reads until `count` bytes are read or the stream ends; the number read.
uint64_t Read(std::ifstream& stream, char* buffer, uint64_t count);
// The bytes read, at most `count`.
std::string Read(std::ifstream& stream, uint64_t count);
// The index of the last delimiter before `pos` (0 for the text's end),
// passing over one right before it; npos for none.
std::size_t LastLineIndex(std::string_view text, std::size_t pos, std::string_view delimiters);
std::size_t LastLineIndex(const std::string& text, std::size_t pos, char delimiter);
// max(count, 1) × 80.
uint64_t GuessBytes(int count);
// The range Content reads of a file of `capacity` bytes: from `begin` up to
// `end` (0 or below, or past the file: its end), with Content's PreConditions.
void ContentRange(int64_t capacity, int64_t begin, int64_t end, int64_t& first, int64_t& length);
// Where the tail of `count` lines (Tail's rule) begins in the open file of
// `size` bytes, read backwards from its end in bounded chunks.
int64_t TailStart(int fd, int64_t size, int count);
