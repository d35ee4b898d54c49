// The replaced allocation functions behind AllocationLimit: malloc and free, with the
// calling thread's cap checked first.
#include "support/AllocationLimit.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t limit = SIZE_MAX;
thread_local std::size_t largest = 0;

void* Allocate(std::size_t size)
{
    if (size > largest)
        largest = size;
    if (size > limit)
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

namespace Oru::Testing {

AllocationLimit::AllocationLimit(std::size_t bytes) : _previousLimit(limit), _previousLargest(largest)
{
    limit = bytes;
    largest = 0;
}

AllocationLimit::~AllocationLimit()
{
    limit = _previousLimit;
    if (_previousLargest > largest)
        largest = _previousLargest;
}

std::size_t AllocationLimit::Largest() const
{
    return largest;
}

} // namespace Oru::Testing

// Every non-aligned form, so that each allocation and its release pair as malloc and free
// (the sanitizers check the pairing); the aligned forms stay the library's own.
void* operator new(std::size_t size)
{
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
