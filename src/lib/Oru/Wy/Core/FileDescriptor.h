// An owned POSIX file descriptor.
#pragma once

namespace Oru::Wy::Core {

// Owns one descriptor, closed on destruction; -1 holds none.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : _fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : _fd(other._fd) { other._fd = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return _fd; }
    bool IsValid() const { return _fd >= 0; }
    // True for an open regular file.
    bool IsRegular() const;
    // Closes now; the error of close, or 0 (also when nothing was held).
    int Close();

private:
    int _fd;
};

} // namespace Oru::Wy::Core
