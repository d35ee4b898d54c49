// Opening the screenshot folder and the files below it without following symbolic links.
#include "Oru/DevireController/TestDriver/Operations/ScreenFolder.h"

#include "Oru/ResourcesLibrary/Image/FileFormat.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace Oru::DevireController {

namespace {

using Oru::Wy::Core::FileDescriptor;

// Numbers the capture files of this process.
std::atomic<unsigned> captureCount{0};

// Keeps reads and writes below one folder by opening a name part by part from directory
// descriptors and refusing symbolic links. Read and Write both check the name, let OpenParent walk
// to the last folder, and then act on the last part relative to that descriptor. Write fills a
// temporary file and renames it over the target, so a reader finds either the old file or the
// complete new one. System errors are turned into PreCondition exceptions that carry the name and
// the error text.
[[noreturn]] void Fail(const std::string& what, std::string_view name, int error)
{
    throw Oru::Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition " + what,
                                                 std::string(name) + ": " + std::strerror(error));
}

// The folder itself: a directory of the effective user, no link.
FileDescriptor OpenFolder(const std::string& path)
{
    FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0)
        Fail("folder Cannot open the screenshot folder", path, errno);
    struct stat status{};
    // The status is taken from the open descriptor, not the path, so the folder checked is the
    // folder used even if the path is replaced meanwhile.
    if (::fstat(folder.Get(), &status) != 0)
        Fail("folder Cannot read the screenshot folder", path, errno);
    const bool owned = status.st_uid == ::geteuid();
    PRECONDITION(owned, "The screenshot folder belongs to another user: " + path);
    return folder;
}

// The folders of a checked name, one below the other, each opened without
// following a link; the result holds the last one, and `file` the last part.
FileDescriptor OpenParent(const std::string& root, std::string_view name, std::string_view& file)
{
    FileDescriptor current = OpenFolder(root);
    // For "a//b/./c.png" the loop opens "a", skips the empty part, opens "b", skips ".", and
    // leaves "c.png" as the file. A name ending in '/' leaves an empty file, which the callers
    // refuse.
    for (std::size_t slash = name.find('/'); slash != std::string_view::npos; slash = name.find('/')) {
        const std::string part(name.substr(0, slash));
        name.remove_prefix(slash + 1);
        if (part.empty() || part == ".")
            continue;
        // O_NOFOLLOW covers just the last component of a path, which is why each folder is opened
        // by its own call, relative to the one before.
        FileDescriptor next(::openat(current.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.Get() < 0)
            Fail("folder Cannot open the folder", part, errno);
        current = std::move(next);
    }
    // The view points into the caller's name, so that text must outlive `file`.
    file = name;
    return current;
}

} // namespace

void ScreenFolder::CheckName(std::string_view name)
{
    // A NUL byte is refused because the system calls take C strings and would stop there, opening
    // another name than the one checked.
    bool inside = !name.empty() && name.front() != '/' && name.find('\0') == std::string_view::npos;
    // Whole components are compared, so "a/.." is refused but "a..b" is allowed. The last round
    // sets start to size + 1, which ends the loop.
    for (std::size_t start = 0; inside && start <= name.size();) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        inside = name.substr(start, end - start) != "..";
        start = end + 1;
    }
    PRECONDITION(inside, "Screen file names stay in the screenshot folder: " + std::string(name));
}

std::string ScreenFolder::Read(std::string_view name) const
{
    CheckName(name);
    std::string_view fileName;
    const FileDescriptor parent = OpenParent(_path, name, fileName);
    // CheckName accepts "shots/", but nothing is left to open after the last slash.
    PRECONDITION(!fileName.empty(), "No file name in " + std::string(name));
    const FileDescriptor file(::openat(parent.Get(), std::string(fileName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.Get() < 0)
        Fail("file Cannot read", name, errno);
    struct stat status{};
    // A directory can also be opened read-only, for instance with the name ".", so the type has to
    // be tested. The status is looked at only when fstat filled it.
    const bool regular = ::fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode);
    PRECONDITION(regular, "Not a file: " + std::string(name));
    std::string content;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        // A read may return fewer bytes than asked for, so only 0 means the end of the file; a
        // call interrupted by a signal is repeated.
        const ssize_t count = ::read(file.Get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            Fail("file Cannot read", name, errno);
        if (count == 0)
            break;
        content.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return content;
}

void ScreenFolder::Write(std::string_view name, const std::function<void(const std::string& path)>& write) const
{
    CheckName(name);
    std::string_view fileName;
    const FileDescriptor parent = OpenParent(_path, name, fileName);
    PRECONDITION(!fileName.empty(), "No file name in " + std::string(name));
    const std::string target(fileName);
    // The temporary name keeps the extension because the writer may choose the format by it, as
    // ScreenQuery::Capture does. The process id and the atomic counter keep concurrent captures
    // apart: process 120 and count 3 give ".capture-120-3" plus the extension.
    const std::size_t extension = Oru::ResourcesLibrary::Image::FileFormatHelper::ExtensionStart(target);
    const std::string temporary = ".capture-" + std::to_string(::getpid()) + "-" + std::to_string(++captureCount) +
                                  (extension == std::string::npos ? std::string() : target.substr(extension));
    {
        // O_EXCL makes the call fail when the name exists, so no present file is reused. The block
        // closes the descriptor before the writer opens the file itself.
        const FileDescriptor created(::openat(parent.Get(), temporary.c_str(),
                                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (created.Get() < 0)
            Fail("file Cannot write", name, errno);
    }
    // The writer opens the file by its path: the folders were just checked,
    // and the file is new and ours.
    const std::string folder = name.size() > fileName.size()
                                   ? _path + "/" + std::string(name.substr(0, name.size() - fileName.size()))
                                   : _path + "/";
    try {
        // With the folder "/shots" and the name "a/b.png", the writer gets "/shots/a/" followed by
        // the temporary name.
        write(folder + temporary);
    } catch (...) {
        ::unlinkat(parent.Get(), temporary.c_str(), 0);
        throw;
    }
    // Both names lie in the same directory, so the rename replaces the target in one step; until
    // then the old file stays untouched.
    if (::renameat(parent.Get(), temporary.c_str(), parent.Get(), target.c_str()) != 0) {
        // Saved first, because unlinkat may overwrite errno before it is reported.
        const int error = errno;
        ::unlinkat(parent.Get(), temporary.c_str(), 0);
        Fail("file Cannot write", name, error);
    }
}

} // namespace Oru::DevireController
