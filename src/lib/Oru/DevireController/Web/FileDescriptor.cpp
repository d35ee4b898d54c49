// Closing owned descriptors, and complete reads at an offset.
#include "Oru/DevireController/Web/FileDescriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace Oru::DevireController::Communication {

// Closes owned descriptors and wraps fstat and pread, with failures reported as -1.
FileDescriptor::~FileDescriptor()
{
    if (_fd >= 0)
        ::close(_fd);
}

// The swap hands the old descriptor to `other`, whose destructor closes it.
FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    std::swap(_fd, other._fd);
    return *this;
}

int64_t FileSize(int fd)
{
    struct stat status{};
    if (::fstat(fd, &status) != 0)
        return -1;
    return static_cast<int64_t>(status.st_size);
}

int64_t ReadAt(int fd, char* buffer, std::size_t count, int64_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        // pread leaves the file position alone. With count 100 and a first read of 60, the next
        // asks for 40 at offset + 60.
        const ssize_t read = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset) + done);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return -1;
        if (read == 0)
            break;
        done += static_cast<std::size_t>(read);
    }
    return static_cast<int64_t>(done);
}

} // namespace Oru::DevireController::Communication
