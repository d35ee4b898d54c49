// A read-only view over a packed buffer of length-prefixed strings.
#pragma once

#include "Oru/Wy/Core/IStringReadOnlyCollection.h"

#include <cstdint>

namespace Oru::Wy::Core {

// The buffer holds entries back to back, each one length byte n followed by n bytes of
// text, without header or terminator. The view neither copies nor frees the buffer, which
// must outlive it and stay unchanged while it is read.
class PStringCollectionView : public IStringReadOnlyCollection
{
public:
    PStringCollectionView() = default;
    PStringCollectionView(const void* buffer, uint32_t size, int32_t offset)
        : _buffer(static_cast<const uint8_t*>(buffer)), _size(size), _offset(offset)
    {
    }

    using IStringReadOnlyCollection::Enumerate;
    // An entry that claims more bytes than remain throws PreCondition naming its length,
    // after the entries before it have been delivered.
    void Enumerate(const EnumerateCallback& callback) const override;
    int Offset() const override { return _offset; }

private:
    const uint8_t* _buffer = nullptr;
    uint32_t _size = 0;
    int32_t _offset = 0;
};

} // namespace Oru::Wy::Core
