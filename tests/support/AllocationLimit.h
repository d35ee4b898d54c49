// A cap on the size of single allocations on the calling thread, for tests that show a reader
// sizes its buffers by the bytes it has rather than by the sizes its input claims.
#pragma once

#include <cstddef>

namespace Oru::Testing {

// While one lives, a request to operator new (any non-aligned form) larger than `bytes` on
// this thread throws std::bad_alloc without allocating; other threads are not limited.
// Only binaries that link the object library OruAllocationLimit have it.
class AllocationLimit
{
public:
    explicit AllocationLimit(std::size_t bytes);
    ~AllocationLimit();

    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

    // The largest request made on this thread while the innermost limit lived, refused or not.
    std::size_t Largest() const;

private:
    std::size_t _previousLimit;
    std::size_t _previousLargest;
};

} // namespace Oru::Testing
