// The BMP reader (1, 4, 8, 16, 24 and 32 bits per pixel into 4-bit gray) and the 16-gray BMP writer.
#pragma once

#include "vorduc/Image.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

namespace Oru::DevireController::Vorduc {

// Every refused file throws Oru::Wy::Core::Exception::InvalidArgument.
class Bmp
{
public:
    // Never returns an empty pointer. Pixels are a threshold: the first byte of a
    // pixel (palette index, low byte or blue) lights it; 4-bit nibbles are taken as levels.
    static std::shared_ptr<Image> Load(std::istream& stream);
    static std::shared_ptr<Image> Load(const char* path);
    // A 48 × 16 icon: its 384 pixel bytes replace the vector's content.
    static void Load(std::istream& stream, std::vector<uint8_t>& pixels);
    static void Load(const char* path, std::vector<uint8_t>& pixels);

    // Top-first rows of (width × bits) / 8 bytes, stored bottom-up behind a 118-byte header.
    static std::ostream& Write(std::ostream& stream, const std::vector<uint8_t>& data, int32_t width,
                               int32_t height, uint16_t bitsPerPixel);
    // False for a null path, a file that cannot be created or a failed write.
    static bool Save(const char* path, const std::vector<uint8_t>& data, int32_t width, int32_t height,
                     uint16_t bitsPerPixel);

    // Entry i is i × 0x111111; the count must be 16.
    static void SetGray(uint32_t* palette, uint32_t count);
    static void FlipVertical(std::vector<uint8_t>& data, int rowBytes, int rows);
};

} // namespace Oru::DevireController::Vorduc
