// Reading and writing of Windows bitmap files.
#include "Oru/ResourcesLibrary/Image/BmpCodec.h"

#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"
#include "Oru/Wy/Core/Exception.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace Oru::ResourcesLibrary::Image {

using BmpInternal::BITMAPFILEHEADER;
using BmpInternal::BITMAPINFOHEADER;

namespace {

// The letters "BM" that start a bitmap file, read as a little-endian number: 'B' is 0x42 and 'M'
// is 0x4D.
constexpr uint16_t bmpMagic = 0x4D42;
// Larger sides are refused, so that every size fits in 32 bits.
constexpr int64_t maximumSide = 65535;

// Bitmap rows are padded to a multiple of four bytes. Ten pixels at 1 bit take 4 bytes; nine at 4
// bits are 36 bits and take 8. The width must not be negative, as the cast would make it huge.
uint64_t FileRowLength(int64_t width, uint32_t bits)
{
    return ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
}

[[noreturn]] void Fail(const std::string& message)
{
    throw ResourcesLibraryException(ORU_SOURCE_INFO, message);
}

// The bytes between the read position and the end of a stream that can seek, else
// UINT64_MAX; the read position is kept.
uint64_t Remaining(std::istream& stream)
{
    // tellg gives -1 for a stream that cannot tell its position, such as a pipe, or that has
    // already failed.
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1))
        return UINT64_MAX;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    // A failed seek to the end leaves the fail bit set, which would make the seek back fail too.
    stream.clear();
    stream.seekg(here);
    // A device that seeks to 0 (such as /dev/zero) tells nothing of its size.
    if (end == std::istream::pos_type(-1) || end < here)
        return UINT64_MAX;
    return static_cast<uint64_t>(end - here);
}

// Up to `size` bytes of the stream. The sizes come from the file's header: the buffer holds
// no more than the stream has left, and grows with what arrives when the stream cannot tell.
std::vector<uint8_t> ReadAvailable(std::istream& stream, uint64_t size)
{
    constexpr uint64_t firstStep = 64 * 1024;
    // Caps a size claimed by the header at what the stream can still deliver, so a small file
    // cannot ask for a huge buffer.
    uint64_t wanted = std::min(size, Remaining(stream));
    std::vector<uint8_t> bytes;
    while (bytes.size() < wanted) {
        const uint64_t have = bytes.size();
        // Steps start at 64 KiB and then double the buffer: 200 KiB arrive as 64, 64 and 72.
        // Memory thus stays in proportion to the data received.
        const uint64_t step = std::min(wanted - have, std::max<uint64_t>(have, firstStep));
        bytes.resize(static_cast<size_t>(have + step));
        const size_t read = Input::RawRead(stream, bytes.data() + have, static_cast<size_t>(step));
        // Cuts off the part that did not arrive, so the vector's size is the true byte count that
        // callers compare with the size they need.
        bytes.resize(static_cast<size_t>(have + read));
        if (read < step)
            break;
    }
    return bytes;
}

} // namespace

BmpInput::BmpInput(std::string naming) : Input(FileFormat::Bmp, ImageFormat::Unknown, std::move(naming), "") {}

ImageInfo BmpInput::ReadHeader(std::istream& stream)
{
    return ToImageInfo(RawReadHeader(stream));
}

size_t BmpInput::Read(std::istream& stream, void* data, size_t size)
{
    return RawRead(stream, data, size);
}

// Leaves the stream at the first pixel byte, where ReadData has to start. The returned bytes are
// at least one information header long, which the memcpy in Load relies on.
std::vector<uint8_t> BmpInput::RawReadHeader(std::istream& stream)
{
    BITMAPFILEHEADER file{};
    RawRead(stream, file);
    if (file.type != bmpMagic) {
        char text[8];
        std::snprintf(text, sizeof text, "%04x", file.type);
        Fail(std::string("Wrong Bmp file magic 0x") + text);
    }
    // Signed 64-bit arithmetic lets an offset below 14 come out negative and fail the next test
    // instead of wrapping. The smallest accepted offset is 14 + 40 = 54.
    const int64_t length = int64_t{file.dataOffset} - int64_t{sizeof(BITMAPFILEHEADER)};
    if (length < static_cast<int64_t>(sizeof(BITMAPINFOHEADER)))
        Fail("Bmp file header too small " + std::to_string(length));
    std::vector<uint8_t> header = ReadAvailable(stream, static_cast<uint64_t>(length));
    if (header.size() < static_cast<uint64_t>(length))
        Fail("Bmp header too small " + std::to_string(header.size()));
    BITMAPINFOHEADER info;
    std::memcpy(&info, header.data(), sizeof info);
    // The header and its colours must fit before the pixels; the 64-bit sum cannot wrap. With a
    // header of 40 bytes and 2 colours, 48 bytes are needed, so the pixels start at 62 or later.
    if (static_cast<uint64_t>(length) < uint64_t{info.headerSize} + 4 * uint64_t{info.colorsUsed})
        Fail("Bmp invalid color count " + std::to_string(info.colorsUsed));
    // Zero means uncompressed rows, the only layout ReadData decodes.
    if (info.compression != 0)
        Fail("Bmp invalid compression " + std::to_string(info.compression));
    return header;
}

ImageInfo BmpInput::ToImageInfo(const std::vector<uint8_t>& header)
{
    if (header.size() < sizeof(BITMAPINFOHEADER))
        Fail("Bmp header " + std::to_string(header.size()) + "/" + std::to_string(sizeof(BITMAPINFOHEADER)));
    BITMAPINFOHEADER info;
    std::memcpy(&info, header.data(), sizeof info);
    return ToImageInfo(info, ImageFormat::Unknown);
}

// Checks the header and gives the geometry in the file's own depth; ReadData changes Mono to Gray4
// afterwards. The format argument has no effect.
ImageInfo BmpInput::ToImageInfo(const BITMAPINFOHEADER& header, ImageFormat)
{
    const uint32_t bits = uint32_t{header.planes} * header.bitCount;
    const ImageFormat format = ImageFormatHelper::GetFormat(bits);
    if (format != ImageFormat::Mono && format != ImageFormat::Gray4)
        Fail(std::string(ImageFormatHelper::GetString(static_cast<unsigned>(format))) +
             " format not supported (only bmp mono & grayscale 16 colors without compression)");
    // Widened first because the magnitude of the smallest 32-bit height does not fit in an
    // int32_t. The sign only tells the row order and is read again in ReadData.
    const int64_t height = std::llabs(int64_t{header.height});
    const int64_t width = header.width;
    const uint64_t dataSize = width < 0 ? 0 : static_cast<uint64_t>(height) * FileRowLength(width, bits);
    if (width > maximumSide || height > maximumSide)
        Fail("Bmp invalid image size " + std::to_string(header.imageSize) + "/" + std::to_string(dataSize));
    // The stated size may exceed the computed one but not fall short of it, and 0 is refused. A
    // mono image of 10 by 2 pixels needs 2 * 4 = 8 bytes.
    if (header.imageSize < dataSize || header.imageSize == 0)
        Fail("Bmp invalid image size " + std::to_string(header.imageSize) + "/" + std::to_string(dataSize));
    ImageInfo info(format);
    info.width = header.width;
    info.height = static_cast<int32_t>(height);
    info.stride = info.GetStride(info.width);
    // The decoded rows are top row first for both file orders.
    info.topDown = 1;
    return info;
}

MutableImage BmpInput::Load(const char* filePath)
{
    if (!filePath || !filePath[0])
        Fail("Input::Load nullptr in filePath");
    std::ifstream stream(filePath, std::ios::binary);
    if (!stream.is_open())
        Fail(std::string("BmpInput::Load cannot open ") + filePath);
    return Load(stream, filePath);
}

// Reads the header and then the pixels from the same stream, in that order, since neither step
// seeks to its data.
MutableImage BmpInput::Load(std::istream& stream, const char*)
{
    std::vector<uint8_t> header = RawReadHeader(stream);
    BITMAPINFOHEADER info;
    std::memcpy(&info, header.data(), sizeof info);
    // ReadData takes the first colour after the information header: a header without a
    // colour table gets a black one, so that nothing is read past the header bytes.
    if (uint64_t{info.headerSize} + 4 > header.size()) {
        // ReadData finds the first colour at headerSize bytes from the start, so the size is set
        // to 40 to point at the four zero bytes appended below.
        info.headerSize = sizeof info;
        header.assign(sizeof info + 4, 0);
        std::memcpy(header.data(), &info, sizeof info);
    }
    return ReadData(stream, *reinterpret_cast<const BITMAPINFOHEADER*>(header.data()), imageFormat);
}

MutableImage BmpInput::ReadData(std::istream& stream, const BITMAPINFOHEADER& headerRef, ImageFormat format)
{
    BITMAPINFOHEADER header;
    // The copy serves the fields only. The colour table lies behind headerRef in the caller's
    // buffer and is not part of the copy, so the reference is still needed below.
    std::memcpy(&header, &headerRef, sizeof header);
    ImageInfo info = ToImageInfo(header, format);
    // The result is Gray4 for both depths, so a mono file needs the stride of its expanded rows.
    if (info.format != ImageFormat::Gray4) {
        info.format = ImageFormat::Gray4;
        info.stride = info.GetStride(info.width);
    }
    const uint32_t bits = uint32_t{header.planes} * header.bitCount;
    const uint64_t fileRow = FileRowLength(info.width, bits);
    const uint64_t dataSize = fileRow * static_cast<uint64_t>(info.height);
    // No pixel memory before the file has shown that it holds the pixel data.
    MutableImage image(info);

    uint8_t firstColor[4];
    std::memcpy(firstColor, reinterpret_cast<const uint8_t*>(&headerRef) + header.headerSize, 4);
    // Only the first colour decides the polarity; the rest of the table is not looked at. The
    // fourth byte of the entry is no colour and is left out of the test.
    const bool whiteFirst = firstColor[0] == 255 && firstColor[1] == 255 && firstColor[2] == 255;
    // A positive height means that the file stores the bottom row first.
    const bool bottomUp = header.height >= 0;

    if (bits == 4) {
        const std::vector<uint8_t> pixels = ReadAvailable(stream, dataSize);
        if (pixels.size() < dataSize)
            Fail("Cannot read image data " + std::to_string(pixels.size()) + "/" + std::to_string(dataSize));
        image.GetLine(0);
        image.Copy(pixels.data(), static_cast<uint32_t>(pixels.size()));
        // In a file whose colour 0 is white, index 0 means white; inverting restores 0 as black.
        if (whiteFirst)
            image.ImplaceNegative();
        if (bottomUp)
            image.ImplaceFlipVertical();
        return image;
    }

    // Maps two mono pixels to one Gray4 byte: the bits 01 become 0x0F, and 0xF0 in the table for
    // white first.
    static constexpr uint8_t blackFirst[4] = {0x00, 0x0F, 0xF0, 0xFF};
    static constexpr uint8_t whiteFirstTable[4] = {0xFF, 0xF0, 0x0F, 0x00};
    const uint8_t* table = whiteFirst ? whiteFirstTable : blackFirst;
    const std::vector<uint8_t> scratch = ReadAvailable(stream, dataSize);
    if (scratch.size() < dataSize)
        Fail("Cannot read image data " + std::to_string(scratch.size()) + "/" + std::to_string(dataSize));
    for (int32_t y = 0; y < info.height; ++y) {
        // Turns the row order while expanding, so no flip follows: with 3 rows stored bottom
        // first, target row 0 comes from source row 2.
        const int64_t sourceRow = bottomUp ? info.height - 1 - y : y;
        const uint8_t* source = scratch.data() + static_cast<uint64_t>(sourceRow) * fileRow;
        uint8_t* target = image.GetLine(static_cast<uint32_t>(y));
        for (uint64_t j = 0; 8 * j < static_cast<uint64_t>(info.width) && j < fileRow; ++j) {
            // Each source byte gives four target bytes, highest bits first. 0xB1 is 10 11 00 01
            // and becomes F0 FF 00 0F with the black-first table.
            for (int pair = 0; pair < 4; ++pair) {
                const uint64_t out = 4 * j + static_cast<uint64_t>(pair);
                // The last source byte may hold padding: ten pixels use two source bytes, which
                // yield eight target bytes although five hold all the pixels. Those beyond the
                // stride are dropped.
                if (out < info.stride)
                    target[out] = table[(source[j] >> (6 - 2 * pair)) & 3];
            }
        }
    }
    return image;
}

BmpOutput::BmpOutput(std::string naming, bool withPalette)
    : Output(FileFormat::Bmp, std::move(naming)), withPalette(withPalette)
{
}

// Fills exactly two entries whatever the count, so the table must have room for them. Stored
// little-endian, 0xFFFDD835 is blue 35, green D8, red FD.
void BmpOutput::SetColor(uint32_t* table, uint32_t)
{
    table[0] = 0x00000000;
    table[1] = 0xFFFDD835;
}

void BmpOutput::SetGray(uint32_t* table, uint32_t count)
{
    // With 16 levels the step 0x11 stretches 0..15 over 0..255: level 5 becomes 0x55 and level 15
    // becomes 0xFF.
    const uint32_t step = count == 16 ? 0x11 : 1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t level = i * step;
        table[i] = level << 16 | level << 8 | level;
    }
}

// Writes both headers, the colour table and the pixels in the order that dataOffset promises. The
// pixel rows go out as they lie in memory, stride included.
std::ostream& BmpOutput::Write(std::ostream& stream, const ImageInfo& info, const void* data)
{
    info.GetBytes(info.width); // a negative width fails its precondition
    const uint32_t bits = ImageFormatHelper::BitsPerPixel(info.format);
    // The depth is tested before the shift, because shifting a 32-bit one by 32 is undefined.
    // Depths 1, 4 and 8 give 2, 16 and 256 colours; another count fails below.
    const uint32_t colors = withPalette && bits <= 8 ? 1u << bits : 0;
    std::vector<uint32_t> table(colors);
    if (colors == 2)
        SetColor(table.data(), colors);
    else if (colors == 16 || colors == 256)
        SetGray(table.data(), colors);
    else if (colors != 0)
        Fail("Invalid palette count " + std::to_string(colors));
    const uint64_t dataSize = uint64_t{info.stride} * static_cast<uint64_t>(info.height < 0 ? 0 : info.height);
    const uint32_t headerBytes = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);

    BITMAPFILEHEADER file{};
    file.type = bmpMagic;
    file.fileSize = static_cast<uint32_t>(headerBytes + 4 * colors + dataSize);
    // A mono image with its table has its pixels at 54 + 4 * 2 = 62, one with 16 greys at 54 + 64
    // = 118.
    file.dataOffset = headerBytes + 4 * colors;
    BITMAPINFOHEADER header{};
    header.headerSize = sizeof(BITMAPINFOHEADER);
    header.width = info.width;
    // A negative height marks rows stored top first, so the data needs no flipping.
    header.height = info.topDown ? -info.height : info.height;
    header.planes = 1;
    header.bitCount = static_cast<uint16_t>(bits);
    header.imageSize = static_cast<uint32_t>(dataSize);
    header.xPixelsPerMeter = 23621;
    header.yPixelsPerMeter = 23621;
    header.colorsUsed = colors;
    stream.write(reinterpret_cast<const char*>(&file), sizeof file);
    stream.write(reinterpret_cast<const char*>(&header), sizeof header);
    stream.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(4 * colors));
    stream.write(static_cast<const char*>(data), static_cast<std::streamsize>(dataSize));
    return stream;
}

} // namespace Oru::ResourcesLibrary::Image
