// BMP reading and writing.
#include "vorduc/Bmp.h"

#include "vorduc/RegularFile.h"

#include "Oru/Wy/Core/Exception.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace Oru::DevireController::Vorduc {

namespace {

using Oru::Wy::Core::Exception::InvalidArgument;

// Index is two 1-bit pixels, left one in the high bit; the value is the same two pixels as 4-bit
// levels, left one in the high nibble. Bits 10 give 0xF0.
constexpr uint8_t blackTable[4] = {0x00, 0x0F, 0xF0, 0xFF};
// The inverse of blackTable, for images where a 0 bit is the lit pixel.
constexpr uint8_t whiteTable[4] = {0xFF, 0xF0, 0x0F, 0x00};
// Only the first three bytes are compared with a palette entry, so the entry's fourth byte does
// not matter.
constexpr uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0x00};

constexpr int64_t fileHeaderSize = 14;
constexpr int64_t infoHeaderSize = 40;
// 14 + 40 + 16 palette entries of 4 bytes = 118, the offset of the pixel data in a written file.
// It must change with the palette's size.
constexpr uint32_t writtenHeaderSize = 118;
constexpr int32_t resolution = 23621;

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters. The
// bytes 0x42 0x4D, "BM", give 0x4D42.
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t U32(const uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would not
    // fit after << 24.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Takes what the stream holds at once, else waits for the rest; stops at a failure.
std::size_t ReadExactly(std::istream& stream, uint8_t* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count && stream.good()) {
        auto* target = reinterpret_cast<char*>(buffer + done);
        const auto wanted = static_cast<std::streamsize>(count - done);
        std::streamsize got = stream.readsome(target, wanted);
        // Nothing was buffered, so the blocking read takes over. At the end of the stream it comes
        // back short and leaves the stream no longer good, which ends the loop with the partial
        // count.
        if (got <= 0) {
            stream.read(target, wanted);
            got = stream.gcount();
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Reads up to `count` bytes into `buffer`, which grows with what arrives: an
// announced size never becomes an allocation before its bytes are there. The
// first allocation takes what the stream says it holds, so that a whole file
// or memory buffer arrives without growing.
std::size_t ReadGrowing(std::istream& stream, std::vector<uint8_t>& buffer, uint64_t count)
{
    constexpr uint64_t firstChunk = 64 * 1024;
    const std::streamsize available = stream.good() && stream.rdbuf() != nullptr ? stream.rdbuf()->in_avail() : 0;
    // in_avail may be 0 or negative when the stream cannot tell; 64 KiB is then the first step.
    uint64_t next = std::max<uint64_t>(firstChunk, available > 0 ? uint64_t(available) : 0);
    buffer.clear();
    std::size_t done = 0;
    while (done < count) {
        // After the first pass the size doubles, capped at count. With count 200000 and nothing
        // announced, the buffer grows to 65536, 131072, then 200000 bytes, each step only after
        // the one before was filled.
        const uint64_t size = std::min<uint64_t>(count, std::max<uint64_t>(next, 2 * uint64_t(done)));
        next = 0;
        buffer.resize(static_cast<std::size_t>(size));
        const std::size_t wanted = buffer.size() - done;
        const std::size_t got = ReadExactly(stream, buffer.data() + done, wanted);
        done += got;
        if (got < wanted)
            break;
    }
    // Cuts off the part that no bytes arrived for, so the buffer's size equals the returned count.
    buffer.resize(done);
    return done;
}

void Put16(std::ostream& stream, uint16_t value)
{
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    stream.write(bytes, 2);
}

void Put32(std::ostream& stream, uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
    stream.write(bytes, 4);
}

bool IsSupported(uint16_t bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

} // namespace

// Reads in file order without seeking: the 14-byte file header, then all bytes up to the pixel
// offset as one block (info header, palette, any gap), then the rows. The size checks come before
// any pixel is read, and nothing after the last row is consumed. 4-bit data is taken over whole;
// other depths are converted row by row.
std::shared_ptr<Image> Bmp::Load(std::istream& stream)
{
    uint8_t file[fileHeaderSize];
    const std::size_t fileRead = ReadExactly(stream, file, sizeof file);
    if (fileRead < sizeof file)
        throw InvalidArgument(ORU_SOURCE_INFO, "bmp file header too small " + std::to_string(fileRead));
    const uint16_t magic = U16(file);
    if (magic != 0x4D42)
        throw InvalidArgument(ORU_SOURCE_INFO, "wrong bmp magic " + std::to_string(magic));
    // Counts from the end of the file header: an offset of 118 gives 104 = 40 + 64. The signed
    // 64-bit type lets an offset below 14 turn negative and be refused instead of wrapping.
    const int64_t headerLength = static_cast<int64_t>(U32(file + 10)) - fileHeaderSize;
    if (headerLength < infoHeaderSize)
        throw InvalidArgument(ORU_SOURCE_INFO, "bmp header too small " + std::to_string(headerLength));

    std::vector<uint8_t> header;
    const std::size_t headerRead = ReadGrowing(stream, header, static_cast<uint64_t>(headerLength));
    if (headerRead < static_cast<uint64_t>(headerLength))
        throw InvalidArgument(ORU_SOURCE_INFO, "bmp header too small " + std::to_string(headerRead));
    // At least 40 bytes are present here, so the fixed fields, the last of which ends at byte 36,
    // can be read without further checks.
    const uint8_t* info = header.data();
    const uint32_t infoSize = U32(info);
    const auto width = static_cast<int32_t>(U32(info + 4));
    const auto height = static_cast<int32_t>(U32(info + 8));
    const uint16_t planes = U16(info + 12);
    const uint16_t bitCount = U16(info + 14);
    const uint32_t compression = U32(info + 16);
    const uint32_t imageSize = U32(info + 20);
    const uint32_t colorsUsed = U32(info + 32);

    // The palette must end inside the block already read; 16 colors after a 40-byte header need
    // 104 bytes. Summed in 64 bits, because four times a 32-bit count can overflow 32 bits.
    if (uint64_t(infoSize) + 4 * uint64_t(colorsUsed) > static_cast<uint64_t>(headerLength))
        throw InvalidArgument(ORU_SOURCE_INFO, "bmp invalid color count " + std::to_string(colorsUsed));
    if (compression != 0)
        throw InvalidArgument(ORU_SOURCE_INFO, "bmp invalid compression " + std::to_string(compression));
    // The image keeps its sizes in 16 bits.
    if (width < 0 || width > 0xFFFF)
        throw InvalidArgument(ORU_SOURCE_INFO, "bmp invalid width " + std::to_string(width));
    // Widened before taking the absolute value, since the lowest 32-bit height has no positive
    // counterpart in 32 bits.
    const int64_t rows = std::llabs(static_cast<int64_t>(height));
    if (rows > 0xFFFF)
        throw InvalidArgument(ORU_SOURCE_INFO, "bmp invalid height " + std::to_string(height));
    // A negative height marks a file stored top row first; otherwise the bottom row comes first
    // and the result needs a flip.
    const bool topDown = height < 0;
    const auto bitsPerPixel = static_cast<uint16_t>(bitCount * planes);
    // File rows are padded to a multiple of 4 bytes: 10 pixels of 1 bit give (10 + 31) / 32 * 4 =
    // 4 bytes, 48 pixels of 24 bits give 144.
    const int64_t fileRow = (int64_t(width) * bitsPerPixel + 31) / 32 * 4;
    const int64_t dataSize = fileRow * rows;
    // Zero is allowed for uncompressed data. A larger size than needed is accepted too, but only
    // dataSize bytes are read.
    if (imageSize != 0 && imageSize < dataSize)
        throw InvalidArgument(ORU_SOURCE_INFO, "bmp invalid image size " + std::to_string(imageSize) + " expected " +
                                                   std::to_string(dataSize));
    if (!IsSupported(bitsPerPixel))
        throw InvalidArgument(ORU_SOURCE_INFO,
                              "invalid bpp " + std::to_string(bitsPerPixel) + " supported 1, 4, 8, 24, 32");

    if (bitsPerPixel == 4) {
        std::vector<uint8_t> pixels;
        const std::size_t dataRead = ReadGrowing(stream, pixels, static_cast<uint64_t>(dataSize));
        if (dataRead < static_cast<uint64_t>(dataSize))
            throw InvalidArgument(ORU_SOURCE_INFO, "cannot read image data " + std::to_string(dataRead) + "/" +
                                                       std::to_string(dataSize));
        // The file's rows are the image's rows: the read bytes become its pixel data.
        auto image = std::make_shared<Image>(static_cast<uint16_t>(width), 0, 4);
        // Height and data are set before the flip, which takes no arguments and so works on the
        // image's own members.
        image->height = static_cast<uint16_t>(rows);
        image->data = std::move(pixels);
        if (!topDown)
            image->ImplaceFlipVertical();
        return image;
    }

    // Matters for 1-bit files only. The first palette entry tells what a 0 bit looks like: white
    // selects the inverted table. A color count of 0 selects it without looking at the palette.
    const uint8_t* table = blackTable;
    if (colorsUsed == 0)
        table = whiteTable;
    else if (uint64_t(infoSize) + 4 <= static_cast<uint64_t>(headerLength) &&
             std::equal(white, white + 3, info + infoSize))
        table = whiteTable;

    // Rows are converted as they arrive, in file order, into pixel data that
    // grows with them; a bottom-up file is put top first at the end.
    auto image = std::make_shared<Image>(static_cast<uint16_t>(width), 0, 4);
    const std::size_t stride = image->stride;
    // One reused row; with width at most 65535 and 32 bits per pixel it is at most 262140 bytes,
    // however tall the image claims to be.
    std::vector<uint8_t> row(static_cast<std::size_t>(fileRow));
    std::vector<uint8_t>& data = image->data;
    const std::streamsize available = stream.rdbuf() != nullptr ? stream.rdbuf()->in_avail() : 0;
    // Reserves only when the stream already holds all the pixel data, so a header alone cannot
    // cause a large allocation.
    if (available >= dataSize)
        data.reserve(stride * static_cast<std::size_t>(rows));
    uint64_t dataRead = 0;
    for (int64_t y = 0; y < rows; ++y) {
        const std::size_t got = ReadExactly(stream, row.data(), row.size());
        dataRead += got;
        if (got < row.size())
            throw InvalidArgument(ORU_SOURCE_INFO, "cannot read image data " + std::to_string(dataRead) + "/" +
                                                       std::to_string(dataSize));
        // The new row starts as zeros, which is what bytes past the last pixel keep. Resizing may
        // move the data, so target is computed only afterwards.
        data.resize(data.size() + stride);
        const uint8_t* source = row.data();
        uint8_t* target = data.data() + data.size() - stride;
        if (bitsPerPixel == 1) {
            // Each file byte gives four image bytes, which fill the image row exactly.
            for (std::size_t i = 0; i < stride / 4; ++i) {
                // Two bits at a time, from the left: 0xB1 is 10 11 00 01 and becomes F0 FF 00 0F
                // with blackTable.
                const uint8_t b = source[i];
                *target++ = table[b >> 6];
                *target++ = table[(b >> 4) & 3];
                *target++ = table[(b >> 2) & 3];
                *target++ = table[b & 3];
            }
            continue;
        }
        // Bytes per pixel, 1 to 4. Pixels go in pairs, one byte for two, and only the first byte
        // of each is tested. A width of 5 writes two pairs and leaves the fifth pixel to the odd
        // case below.
        const int step = bitsPerPixel / 8;
        for (int32_t x = 0; x + 1 < width; x += 2, source += 2 * step)
            *target++ = static_cast<uint8_t>((source[0] != 0 ? 0xF0 : 0x00) | (source[step] != 0 ? 0x0F : 0x00));
        // source already points at the last pixel here; it takes the high nibble and the low one
        // stays 0.
        if (width % 2 != 0)
            *target = source[0] != 0 ? 0xF0 : 0x00;
    }
    image->height = static_cast<uint16_t>(rows);
    if (!topDown)
        image->ImplaceFlipVertical();
    return image;
}

std::shared_ptr<Image> Bmp::Load(const char* path)
{
    RegularFileStream file(path);
    if (!file.IsOpen())
        throw InvalidArgument(ORU_SOURCE_INFO, CannotRead(path, file.Cause()));
    return Load(file.Stream());
}

void Bmp::Load(std::istream& stream, std::vector<uint8_t>& pixels)
{
    // Loaded into an image of its own, so the caller's vector keeps its content when anything is
    // refused.
    auto image = Load(stream);
    if (image->width != 48)
        throw InvalidArgument(ORU_SOURCE_INFO, "bmp invalid width " + std::to_string(image->width));
    if (image->height != 16)
        throw InvalidArgument(ORU_SOURCE_INFO, "bmp invalid height " + std::to_string(image->height));
    if (image->stride != 24)
        throw InvalidArgument(ORU_SOURCE_INFO, "bmp invalid size " + std::to_string(image->stride * 16));
    pixels = std::move(image->data);
}

void Bmp::Load(const char* path, std::vector<uint8_t>& pixels)
{
    RegularFileStream file(path);
    if (!file.IsOpen())
        throw InvalidArgument(ORU_SOURCE_INFO, CannotRead(path, file.Cause()));
    Load(file.Stream(), pixels);
}

std::ostream& Bmp::Write(std::ostream& stream, const std::vector<uint8_t>& data, int32_t width, int32_t height,
                         uint16_t bitsPerPixel)
{
    // Rows are taken as packed, without padding. A 48 × 16 image at 4 bits has 24 bytes a row, 384
    // in all, and makes a file of 118 + 384 = 502 bytes.
    const int64_t rowBytes = int64_t(width) * bitsPerPixel / 8;
    const auto size = static_cast<int64_t>(data.size());
    // Checked before the first byte goes out, so a refused size leaves the stream untouched.
    if (size >= 65536 || size != rowBytes * height)
        throw InvalidArgument(ORU_SOURCE_INFO, "invalid image size");

    stream.write("BM", 2);
    Put32(stream, writtenHeaderSize + static_cast<uint32_t>(size));
    Put16(stream, 0);
    Put16(stream, 0);
    Put32(stream, writtenHeaderSize);
    Put32(stream, static_cast<uint32_t>(infoHeaderSize));
    Put32(stream, static_cast<uint32_t>(width));
    Put32(stream, static_cast<uint32_t>(height));
    Put16(stream, 1);
    Put16(stream, bitsPerPixel);
    Put32(stream, 0);
    Put32(stream, static_cast<uint32_t>(size));
    Put32(stream, resolution);
    Put32(stream, resolution);
    // Zero colors used stands for the full palette of the depth, which is 16 entries at 4 bits.
    Put32(stream, 0);
    Put32(stream, 0);
    uint32_t palette[16];
    SetGray(palette, 16);
    for (const uint32_t entry : palette)
        Put32(stream, entry);
    // Last row first, to match the positive height in the header: for 48 × 16 at 4 bits the
    // offsets run 360, 336, down to 0.
    for (int32_t i = 0; i < height; ++i)
        stream.write(reinterpret_cast<const char*>(data.data() + size - (i + 1) * rowBytes),
                     static_cast<std::streamsize>(rowBytes));
    return stream;
}

bool Bmp::Save(const char* path, const std::vector<uint8_t>& data, int32_t width, int32_t height,
               uint16_t bitsPerPixel)
{
    if (path == nullptr)
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.is_open())
        return false;
    // A size that Write refuses leaves as an exception, not as false, and by then the file has
    // been created or emptied.
    Write(file, data, width, height, bitsPerPixel);
    // Flushed before the state is tested, since a failed write may show only when the buffer goes
    // out.
    file.flush();
    return file.good();
}

void Bmp::SetGray(uint32_t* palette, uint32_t count)
{
    if (count != 16)
        throw InvalidArgument(ORU_SOURCE_INFO, "palette count " + std::to_string(count));
    // The factor puts the same value in all three color bytes and leaves the fourth 0: entry 10 is
    // 0x00AAAAAA, entry 15 is white.
    for (uint32_t i = 0; i < 16; ++i)
        palette[i] = i * 0x111111u;
}

void Bmp::FlipVertical(std::vector<uint8_t>& data, int rowBytes, int rows)
{
    Image::ImplaceFlipVertical(data, rowBytes, rows);
}

} // namespace Oru::DevireController::Vorduc
