// Opening files without following links, and the checks of files and folders that only their owner may use.
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"

#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Exception.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Oru::Wy::Qt::Core {

namespace {

void Tell(std::string* problem, const std::string& text)
{
    if (problem != nullptr)
        *problem = text;
}

// Owned by the running user and closed to group and others.
bool IsPrivate(const struct stat& status, const std::string& path, std::string* problem)
{
    if (status.st_uid != geteuid()) {
        Tell(problem, path + " is not owned by the running user");
        return false;
    }
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        Tell(problem, path + " is open to group or others");
        return false;
    }
    return true;
}

// Creates `path` (mode 0700) when missing; its status when it is a real folder.
bool EnsureFolder(const std::string& path, struct stat& status, std::string* problem)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        Tell(problem, "Impossible to create " + path + " : " + std::strerror(errno));
        return false;
    }
    if (lstat(path.c_str(), &status) != 0) {
        Tell(problem, "Impossible to inspect " + path + " : " + std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        Tell(problem, path + " is not a folder");
        return false;
    }
    return true;
}

bool EnsureOnePrivateDirectory(const std::string& path, std::string* problem)
{
    struct stat status {};
    return EnsureFolder(path, status, problem) && IsPrivate(status, path, problem);
}

// A private parent, or a sticky one of root or the running user (as /tmp is): in
// both nobody else can rename or remove the folder made inside it.
bool EnsureParentDirectory(const std::string& path, std::string* problem)
{
    struct stat status {};
    if (!EnsureFolder(path, status, problem))
        return false;
    if ((status.st_mode & S_ISVTX) != 0 && (status.st_uid == geteuid() || status.st_uid == 0))
        return true;
    return IsPrivate(status, path, problem);
}

std::string ParentOf(const std::string& path)
{
    std::string parent = path;
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    const auto slash = parent.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : parent.substr(0, slash);
}

} // namespace

int OpenRegularFile(const std::string& path, int flags, unsigned int mode, FileAccess access, std::string* problem)
{
    // O_NONBLOCK keeps a FIFO in the file's place from blocking the open.
    const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(mode));
    if (fd < 0) {
        Tell(problem, "Impossible to open file : " + path + " : " + std::strerror(errno));
        return -1;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        Tell(problem, path + " is not a regular file");
        return -1;
    }
    if (access == FileAccess::Private && !IsPrivate(status, path, problem)) {
        close(fd);
        return -1;
    }
    // A regular file never blocks; the caller's own flag stays.
    if ((flags & O_NONBLOCK) == 0) {
        const int descriptorFlags = fcntl(fd, F_GETFL);
        if (descriptorFlags == -1 || fcntl(fd, F_SETFL, descriptorFlags & ~O_NONBLOCK) != 0) {
            Tell(problem, "Impossible to open file : " + path + " : " + std::strerror(errno));
            close(fd);
            return -1;
        }
    }
    return fd;
}

namespace {

std::string ReadWhole(int fd, const std::string& path)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            close(fd);
            throw Wy::Core::BaseException(ORU_SOURCE_INFO, "Impossible to read data from file : " + path);
        }
        if (count == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    close(fd);
    return text;
}

} // namespace

std::string ReadPrivateFile(const std::string& path)
{
    std::string problem;
    const int fd = OpenRegularFile(path, O_RDONLY, 0, FileAccess::Private, &problem);
    if (fd < 0)
        throw Wy::Core::BaseException(ORU_SOURCE_INFO, problem);
    return ReadWhole(fd, path);
}

std::string ReadRegularFile(const std::string& path)
{
    std::string problem;
    const int fd = OpenRegularFile(path, O_RDONLY, 0, FileAccess::Any, &problem);
    if (fd < 0)
        throw Wy::Core::Exception::File(ORU_SOURCE_INFO, problem);
    return ReadWhole(fd, path);
}

bool EnsurePrivateDirectory(const std::string& path, std::string* problem)
{
    const std::string parent = ParentOf(path);
    if (parent.empty() || parent == "/") {
        Tell(problem, path + " has no private parent folder");
        return false;
    }
    return EnsureParentDirectory(parent, problem) && EnsureOnePrivateDirectory(path, problem);
}

} // namespace Oru::Wy::Qt::Core
