// A fixed-size array of length-prefixed strings whose memory layout is its storage format.
#pragma once

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/PStringCollectionView.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Oru::Wy::Core {

// Layout: an unsigned 32-bit count of used record bytes, a second 32-bit header word, then
// `capacity` bytes of records (one length byte, then that many characters, back to back,
// no terminator). A stored array is read by copying its bytes over the object.
template <uint32_t capacity>
class RawPStringArray
{
public:
    static constexpr size_t HeaderSize = 2 * sizeof(uint32_t);
    static constexpr uint32_t Capacity = capacity;

    // Copies `size` bytes over the object from its start; the bytes after them keep their
    // values. Takes at least the header and at most the whole array.
    void SetRaw(const void* data, size_t size)
    {
        static_assert(sizeof(RawPStringArray) == HeaderSize + capacity, "the layout has no padding");
        static_assert(std::is_trivially_copyable_v<RawPStringArray>, "the object is its own byte image");
        constexpr size_t headerSize = HeaderSize;
        PRECONDITION(size >= headerSize);
        PRECONDITION(size <= sizeof(*this));
        std::memcpy(static_cast<void*>(this), data, size);
    }

    // The used-bytes word as stored; it may claim more than the records hold.
    uint32_t StoredUsedBytes() const { return _usedBytes; }
    // The used record bytes, never more than the capacity, so that a read stays inside.
    uint32_t UsedBytes() const { return _usedBytes < capacity ? _usedBytes : capacity; }
    const uint8_t* Records() const { return _records; }

    // The records as strings indexed from `offset`; the view reads this object's memory.
    PStringCollectionView View(int32_t offset = 0) const { return PStringCollectionView(_records, UsedBytes(), offset); }

private:
    uint32_t _usedBytes = 0;
    uint32_t _second = 0;
    uint8_t _records[capacity] = {};
};

} // namespace Oru::Wy::Core
