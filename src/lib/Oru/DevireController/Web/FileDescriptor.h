// Owned file descriptors, and reads at an offset that go on until done.
#pragma once

#include "Oru/Wy/Core/FileDescriptor.h"

#include <cstddef>
#include <cstdint>

namespace Oru::DevireController::Communication {

using Oru::Wy::Core::FileDescriptor;

// The size of the open file in bytes, -1 when it cannot be read.
// Threads: any.
int64_t FileSize(int fd);

// Reads up to `count` bytes at `offset`, resuming after interruptions and
// short reads; the number read (less at the end of the file), -1 on an error.
// Threads: any.
int64_t ReadAt(int fd, char* buffer, std::size_t count, int64_t offset);

} // namespace Oru::DevireController::Communication
