// Replacing a file's content so that a reader sees either the old or the new bytes.
#include "Oru/Wy/Qt/Core/Files/ReplaceFile.h"

#include "Oru/Wy/Core/BaseException.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Oru::Wy::Qt::Core {

namespace {

std::string Reason(int error)
{
    return std::strerror(error);
}

// 0, or the errno value of the failed write, sync or close; the descriptor is closed.
int WriteAll(int descriptor, const std::string& content, const IFileSync& fileSync)
{
    std::size_t done = 0;
    int error = 0;
    while (done < content.size()) {
        const ssize_t count = ::write(descriptor, content.data() + done, content.size() - done);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    if (error == 0)
        error = fileSync.Sync(descriptor);
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    return error;
}

constexpr int NameAttempts = 100;
constexpr std::size_t RandomLength = 12;

// Letters and digits from the kernel's random source, as mkstemp draws its suffix.
bool RandomSuffix(std::string& suffix)
{
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[RandomLength];
    std::size_t done = 0;
    while (done < sizeof bytes) {
        const ssize_t count = ::getrandom(bytes + done, sizeof bytes - done, 0);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    suffix.clear();
    for (const unsigned char byte : bytes)
        suffix += Alphabet[byte % (sizeof Alphabet - 1)];
    return true;
}

// Creates a new file beside `path` under an unpredictable name, exclusively (a name
// that exists, a link included, is never opened: another is drawn). The descriptor
// and the name, or -1 with errno set.
int CreateTemporary(const std::string& path, mode_t mode, std::string& temporary)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string suffix;
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        if (!RandomSuffix(suffix))
            return -1;
        temporary = folder + "." + name + ".tmp." + suffix;
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    errno = EEXIST;
    return -1;
}

[[noreturn]] void Fail(const std::string& path, int error)
{
    throw Wy::Core::BaseException(ORU_SOURCE_INFO, "Impossible to replace file " + path + " : " + Reason(error));
}

void WriteInPlace(const std::string& path, const std::string& content, const IFileSync& fileSync)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        Fail(path, errno);
    const int error = WriteAll(descriptor, content, fileSync);
    if (error != 0)
        Fail(path, error);
}

} // namespace

void ReplaceFile(const std::string& path, const std::string& content, const IFileSync& fileSync)
{
    struct stat original{};
    const bool exists = ::lstat(path.c_str(), &original) == 0 && S_ISREG(original.st_mode);
    const mode_t mode = exists ? original.st_mode & 07777 : 0;

    std::string temporary;
    // Without an original the process's creation mask applies, as for any new file.
    const int descriptor = CreateTemporary(path, exists ? 0600 : 0666, temporary);
    if (descriptor < 0)
        Fail(path, errno);
    int error = !exists || ::fchmod(descriptor, mode) == 0 ? 0 : errno;
    if (error != 0)
        ::close(descriptor);
    else
        error = WriteAll(descriptor, content, fileSync);
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error == 0)
        return;
    static_cast<void>(::unlink(temporary.c_str()));
    if (error == EBUSY && exists) {
        WriteInPlace(path, content, fileSync);
        return;
    }
    Fail(path, error);
}

} // namespace Oru::Wy::Qt::Core
