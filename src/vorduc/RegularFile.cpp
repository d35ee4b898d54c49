// Opening outside input files for reading only when they are regular files.
#include "vorduc/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Oru::DevireController::Vorduc {

// Opens a path in steps, each of which can fail: a failing step records its cause, closes what was
// opened and returns -1, so a descriptor that is returned belongs to the caller. RegularFileStream
// passes that ownership on to its buffer, and CannotRead turns a recorded cause into message text.
int OpenRegularFile(const char* path, std::string& cause)
{
    if (path == nullptr || *path == '\0') {
        cause = std::strerror(ENOENT);
        return -1;
    }
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        cause = std::strerror(errno);
        return -1;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        // The text is taken before close, which may change errno.
        cause = std::strerror(errno);
        close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        cause = NotRegularFile;
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        cause = std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

std::string CannotRead(const char* path, const std::string& cause)
{
    std::string text = std::string("cannot read ") + (path != nullptr ? path : "");
    // Only this cause is appended; for a system error such as ENOENT the text ends after the path.
    if (cause == NotRegularFile)
        text += std::string(": ") + NotRegularFile;
    return text;
}

RegularFileStream::RegularFileStream(const char* path)
{
    const int fd = OpenRegularFile(path, _cause);
    if (fd < 0)
        return;
    // The buffer closes the descriptor when it goes.
    _buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in | std::ios::binary);
    // A stream built on a null buffer starts with badbit set; installing a buffer clears it, while
    // after a failed open the stream stays bad and reads fail.
    _stream.rdbuf(_buffer.get());
}

} // namespace Oru::DevireController::Vorduc
