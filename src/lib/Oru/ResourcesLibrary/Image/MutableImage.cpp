// Row access, copies, flips and negation of an image that owns its pixels.
#include "Oru/ResourcesLibrary/Image/MutableImage.h"

#include <algorithm>
#include <cstring>

namespace Oru::ResourcesLibrary::Image {

// Keeps pixel rows in one byte vector, laid out by the geometry stored beside it. Construction
// sets only the geometry; bytes arrive with the first writable row access or a copy. Row access,
// copying between geometries and negation check the vector's reach before using row pointers,
// while the flips hand the vector to one shared row-swapping routine.
const MutableImage MutableImage::Empty;

MutableImage::MutableImage() : _info(ImageFormat::Rgbx) {}

MutableImage::MutableImage(const ImageInfo& info) : _info(info) {}

uint8_t* MutableImage::GetLine(uint32_t y)
{
    PRECONDITION(y < static_cast<uint32_t>(_info.Height()));
    // Storage is created on first write access, so a fresh image can be filled row by row without
    // a separate allocation step.
    if (IsEmpty())
        _data.assign(_info.GetSize(), 0);
    PRECONDITION(Holds(y + int64_t{1}, _info.stride));
    return _data.data() + static_cast<size_t>(y) * _info.stride;
}

const uint8_t* MutableImage::GetLine(uint32_t y) const
{
    PRECONDITION(!IsEmpty());
    PRECONDITION(y < static_cast<uint32_t>(_info.Height()));
    // The sum is made in 64 bits, so y + 1 cannot wrap to 0 and pass the check.
    PRECONDITION(Holds(y + int64_t{1}, _info.stride));
    return _data.data() + static_cast<size_t>(y) * _info.stride;
}

void MutableImage::Copy(const void* data, uint32_t size)
{
    PRECONDITION(size == _info.GetSize());
    const auto* bytes = static_cast<const uint8_t*>(data);
    _data.assign(bytes, bytes + size);
}

void MutableImage::Copy(const void* source, const ImageInfo& sourceInfo)
{
    // Only pixel bytes count here, not strides: with 400 source and 320 own bytes per row, 320 are
    // copied, and each side still advances by its own stride.
    const uint32_t bytes = std::min(sourceInfo.GetBytes(sourceInfo.width), _info.GetBytes(_info.width));
    const int rows = std::min(sourceInfo.height, _info.height);
    // This runs before the early return, so an image with a size holds zeroed data even when no
    // row is shared.
    if (IsEmpty() && _info.GetSize() != 0)
        _data.assign(_info.GetSize(), 0);
    if (rows <= 0 || bytes == 0)
        return;
    PRECONDITION(Holds(rows, bytes));
    const auto* from = static_cast<const uint8_t*>(source);
    for (int row = 0; row < rows; ++row)
        std::memcpy(_data.data() + static_cast<size_t>(row) * _info.stride,
                    from + static_cast<size_t>(row) * sourceInfo.stride, bytes);
}

std::shared_ptr<MutableImage> MutableImage::FlipVertical() const
{
    auto flipped = std::make_shared<MutableImage>(*this);
    flipped->ImplaceFlipVertical();
    return flipped;
}

void MutableImage::ImplaceFlipVertical()
{
    ImplaceFlipVertical(_data, static_cast<int>(_info.stride), _info.height);
}

void MutableImage::ImplaceFlipVertical(std::vector<uint8_t>& data, int stride, int height)
{
    // Rows without bytes (an image without columns) have nothing to swap, and
    // their data may have no storage at all.
    if (height < 2 || stride == 0)
        return;
    PRECONDITION(stride >= 0 && static_cast<uint64_t>(stride) * static_cast<uint64_t>(height) <= data.size());
    const auto rowSize = static_cast<size_t>(stride);
    std::vector<uint8_t> scratch(rowSize);
    // Swaps from the outside in. With height 5, rows 0 and 4, then 1 and 3 change places; the
    // middle row 2 stays.
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* top = data.data() + static_cast<size_t>(i) * rowSize;
        uint8_t* bottom = data.data() + static_cast<size_t>(height - 1 - i) * rowSize;
        std::memcpy(scratch.data(), top, rowSize);
        std::memcpy(top, bottom, rowSize);
        std::memcpy(bottom, scratch.data(), rowSize);
    }
}

void MutableImage::ImplaceNegative()
{
    const uint32_t bytes = _info.GetBytes(_info.width);
    if (_info.height <= 0 || bytes == 0)
        return;
    PRECONDITION(Holds(_info.height, bytes));
    for (int row = 0; row < _info.height; ++row) {
        uint8_t* line = _data.data() + static_cast<size_t>(row) * _info.stride;
        // The operand of ~ is promoted to int, so the result is narrowed back to a byte: 0x0F
        // becomes 0xF0.
        for (uint32_t i = 0; i < bytes; ++i)
            line[i] = static_cast<uint8_t>(~line[i]);
    }
}

bool MutableImage::Holds(int64_t rows, uint64_t bytes) const
{
    // The last row needs only `bytes`, not a full stride: 3 rows of 6 bytes at stride 8 need 2 * 8
    // + 6 = 22 bytes.
    return rows <= 0 || (static_cast<uint64_t>(rows) - 1) * _info.stride + bytes <= _data.size();
}

} // namespace Oru::ResourcesLibrary::Image
