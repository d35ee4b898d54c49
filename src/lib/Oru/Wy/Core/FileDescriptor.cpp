// Closing owned descriptors.
#include "Oru/Wy/Core/FileDescriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace Oru::Wy::Core {

// Releases and queries an owned descriptor; any negative number counts as none.
FileDescriptor::~FileDescriptor()
{
    if (_fd >= 0)
        ::close(_fd);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // The descriptor held before moves to other and is closed when other is.
    std::swap(_fd, other._fd);
    return *this;
}

bool FileDescriptor::IsRegular() const
{
    struct stat status {};
    return _fd >= 0 && ::fstat(_fd, &status) == 0 && S_ISREG(status.st_mode);
}

int FileDescriptor::Close()
{
    if (_fd < 0)
        return 0;
    const int result = ::close(_fd);
    // Cleared even if close failed, so the destructor cannot close a number the system has since
    // reused.
    _fd = -1;
    return result == 0 ? 0 : errno;
}

} // namespace Oru::Wy::Core
