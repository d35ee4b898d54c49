// Reading and writing of ASCII pictures.
#include "Oru/ResourcesLibrary/Image/AsciiCodec.h"

#include "Oru/ResourcesLibrary/Image/RawCodec.h"
#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"

#include <cstring>
#include <iterator>

namespace Oru::ResourcesLibrary::Image {

namespace {

bool IsControl(char c)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control characters.
    return static_cast<unsigned char>(c) < 0x20;
}

} // namespace

AsciiInput::AsciiInput(std::string naming, char setChar, char clearChar)
    : Input(FileFormat::Ascii, ImageFormat::Unknown, std::move(naming), ""), setChar(setChar), clearChar(clearChar)
{
}

// Takes the width from the first line and assumes the same for the rest. Null text or text without
// a line feed gives ImageInfo::Empty and a lineLength of 0.
ImageInfo AsciiInput::Geometry(const char* text, size_t size, size_t& lineLength) const
{
    lineLength = 0;
    if (!text)
        return ImageInfo::Empty;
    const size_t length = size != 0 ? size : std::strlen(text);
    const void* found = std::memchr(text, '\n', length);
    if (!found)
        return ImageInfo::Empty;
    const size_t width = static_cast<size_t>(static_cast<const char*>(found) - text);
    lineLength = width + 1;
    // Further control characters after the line feed count towards the line end, so a line feed
    // followed by a carriage return makes lineLength width + 2. FromData uses this distance from
    // row to row.
    while (lineLength < length && IsControl(text[lineLength]))
        ++lineLength;
    ImageInfo info(ImageFormat::Gray4);
    info.width = static_cast<uint16_t>(width);
    if (size != 0) {
        // lineLength is at least 1 here, even for an empty first line, so the division is defined.
        // "#.#.\n.#.#\n" has 10 bytes and a lineLength of 5, which gives 2 rows.
        info.height = static_cast<uint16_t>(size / lineLength);
    } else {
        size_t rows = 0;
        size_t i = 0;
        while (i < length) {
            // Zero-terminated text is counted by walking it: skip line ends, then step over one
            // width. "ab\ncd" goes from 0 to 2, skips to 3 and ends at 5, giving 2 rows although
            // the last has no line end.
            while (i < length && IsControl(text[i]))
                ++i;
            if (i >= length)
                break;
            i += width;
            ++rows;
        }
        info.height = static_cast<uint16_t>(rows);
    }
    info.topDown = 1;
    info.stride = info.GetStride(info.width);
    return info;
}

ImageInfo AsciiInput::ReadHeaderFromData(const void* data, size_t size)
{
    size_t lineLength;
    return Geometry(static_cast<const char*>(data), size, lineLength);
}

// Packs two characters into each Gray4 byte, the left one in the high half. With '.' as clearChar,
// ".#" becomes 0x0F and "##" becomes 0xFF.
MutableImage AsciiInput::FromData(const void* data, size_t size)
{
    const char* text = static_cast<const char*>(data);
    size_t lineLength;
    const ImageInfo info = Geometry(text, size, lineLength);
    // An empty first line gives width 0 and ends here, before any image is created.
    if (info.width < 1 || info.height < 1)
        return MutableImage::Empty;
    const size_t length = size != 0 ? size : std::strlen(text);
    MutableImage image(info);
    for (int32_t y = 0; y < info.height; ++y) {
        uint8_t* row = image.GetLine(static_cast<uint32_t>(y));
        const size_t start = static_cast<size_t>(y) * lineLength;
        for (int32_t k = 0; k < info.width / 2; ++k) {
            const size_t left = start + 2 * static_cast<size_t>(k);
            uint8_t value = 0;
            // Each character is checked against the length separately, since the text may end
            // between the two halves of a byte.
            if (left < length && text[left] != clearChar)
                value |= 0xF0;
            if (left + 1 < length && text[left + 1] != clearChar)
                value |= 0x0F;
            row[k] = value;
        }
    }
    return image;
}

MutableImage AsciiInput::Load(const char* filePath)
{
    std::ifstream stream;
    const size_t length = Raw::Open(stream, filePath, 0);
    std::vector<char> contents(length);
    const size_t read = RawRead(stream, contents.data(), contents.size());
    // Besides reporting the failure, this keeps a size of 0 from FromData, which would take it as
    // zero-terminated text and run strlen over a buffer without a terminator.
    if (read == 0)
        throw ResourcesLibraryException(ORU_SOURCE_INFO, std::string("Ascii::Load cannot read ") + filePath);
    // Passes the count really read, not the buffer's size, so unread bytes are not taken for
    // pixels.
    return FromData(contents.data(), read);
}

AsciiOutput::AsciiOutput(std::string naming, char setChar, char clearChar)
    : Output(FileFormat::Ascii, std::move(naming)), setChar(setChar), clearChar(clearChar)
{
}

// Any nonzero pixel becomes setChar, so grey levels are lost. The depth is checked before the
// first row, so a refused image writes nothing.
std::ostream& AsciiOutput::Write(std::ostream& stream, const ImageInfo& info, const void* data)
{
    const uint32_t bits = ImageFormatHelper::BitsPerPixel(info.format);
    if (bits != 1 && bits != 4 && bits != 8)
        throw ResourcesLibraryException(ORU_SOURCE_INFO, "Ascii::Write " + std::to_string(bits) + " bpp not supported.");
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int32_t y = 0; y < info.height; ++y) {
        const uint8_t* row = bytes + static_cast<size_t>(y) * info.stride;
        std::string line;
        if (bits == 1) {
            // Both loops stop at the width, which drops the padding bits. With width 3, the byte
            // 0xA0 gives set, clear, set.
            for (uint32_t i = 0; i < info.stride && line.size() < static_cast<size_t>(info.width); ++i)
                for (uint8_t mask = 0x80; mask != 0 && line.size() < static_cast<size_t>(info.width); mask >>= 1)
                    line += (row[i] & mask) ? setChar : clearChar;
        } else if (bits == 4) {
            // Goes over the full stride, two characters a byte with the high half first, so a line
            // can be longer than the width.
            for (uint32_t i = 0; i < info.stride; ++i) {
                line += (row[i] >> 4) ? setChar : clearChar;
                line += (row[i] & 0x0F) ? setChar : clearChar;
            }
        } else {
            for (uint32_t i = 0; i < info.stride; ++i)
                line += row[i] ? setChar : clearChar;
        }
        line += '\n';
        stream << line;
    }
    return stream;
}

} // namespace Oru::ResourcesLibrary::Image
