// Walking a packed buffer of length-prefixed strings.
#include "Oru/Wy/Core/PStringCollectionView.h"

#include "Oru/Wy/Core/Exception.h"

#include <string>

namespace Oru::Wy::Core {

// Each length byte is checked against the bytes left before its text is passed on as a view into
// the buffer, not a copy.
void PStringCollectionView::Enumerate(const EnumerateCallback& callback) const
{
    // With 64-bit positions, i + length cannot wrap.
    const uint64_t end = _size;
    uint64_t i = 0;
    for (int position = 0; i < end; ++position) {
        const uint64_t length = _buffer[i++];
        PRECONDITION(i + length <= end, std::to_string(length));
        const std::string_view text(reinterpret_cast<const char*>(_buffer + i), static_cast<size_t>(length));
        i += length;
        if (!callback(_offset + position, text))
            return;
    }
}

} // namespace Oru::Wy::Core
