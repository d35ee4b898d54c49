// An owned file descriptor, and reads at an offset that go on until done.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Oru::DevireController::Communication {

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

private:
    int _fd;
};

// The size of the open file in bytes, -1 when it cannot be read.
// Threads: any.
int64_t FileSize(int fd);

// Reads up to `count` bytes at `offset`, resuming after interruptions and
// short reads; the number read (less at the end of the file), -1 on an error.
// Threads: any.
int64_t ReadAt(int fd, char* buffer, std::size_t count, int64_t offset);

} // namespace Oru::DevireController::Communication
