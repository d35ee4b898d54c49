// BMP files built byte by byte for the reader's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Oru::Testing::Vorduc {

struct BmpFile
{
    uint16_t magic = 0x4D42;
    uint32_t infoSize = 40;
    int32_t width = 48;
    int32_t height = 16;
    uint16_t planes = 1;
    uint16_t bitCount = 4;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    uint32_t colorsUsed = 0;
    // Four bytes an entry (blue, green, red, reserved); colorsUsed entries unless set otherwise.
    std::vector<uint8_t> palette;
    // Added after the palette, before the pixel data.
    std::vector<uint8_t> gap;
    // 0: right behind the headers, palette and gap.
    uint32_t dataOffset = 0;
    // The rows as stored in the file.
    std::vector<uint8_t> pixels;

    std::string Bytes() const
    {
        std::string out;
        const auto Put = [&](uint64_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out += static_cast<char>((value >> (8 * i)) & 0xFF);
        };
        const uint32_t offset =
            dataOffset != 0 ? dataOffset : static_cast<uint32_t>(14 + 40 + palette.size() + gap.size());
        Put(magic, 2);
        Put(14 + 40 + palette.size() + gap.size() + pixels.size(), 4);
        Put(0, 4);
        Put(offset, 4);
        Put(infoSize, 4);
        Put(static_cast<uint32_t>(width), 4);
        Put(static_cast<uint32_t>(height), 4);
        Put(planes, 2);
        Put(bitCount, 2);
        Put(compression, 4);
        Put(imageSize, 4);
        Put(2835, 4);
        Put(2835, 4);
        Put(colorsUsed, 4);
        Put(0, 4);
        out.append(palette.begin(), palette.end());
        out.append(gap.begin(), gap.end());
        out.append(pixels.begin(), pixels.end());
        return out;
    }

    // Rows of ((width × bits + 31) / 32) × 4 bytes, each filled by `pixel(x, y)` for
    // the file row y (0 = first stored row); `bytesPerPixel` bytes a pixel.
    template <typename F>
    void FillRows(int bytesPerPixel, F pixel)
    {
        const int rows = height < 0 ? -height : height;
        const int rowBytes = (width * bitCount * planes + 31) / 32 * 4;
        pixels.assign(static_cast<std::size_t>(rowBytes * rows), 0);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                for (int b = 0; b < bytesPerPixel; ++b)
                    pixels[static_cast<std::size_t>(y * rowBytes + x * bytesPerPixel + b)] =
                        pixel(x, y, b);
    }
};

} // namespace Oru::Testing::Vorduc
