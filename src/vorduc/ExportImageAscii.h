// A picture drawn as text: one character for lit and one for dark pixels.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace Oru::DevireController::Vorduc::ExportImage {

class Ascii
{
public:
    // Width and data size choose the depth: 48 with 384 (4 bits) or 128 bytes
    // (1 bit), 256 with 8192 or 2048 bytes; other sizes and widths throw
    // Oru::Wy::Core::Exception::InvalidArgument. The data hold height × bytesPerRow bytes.
    static std::ostream& Write(std::ostream& stream, const std::vector<uint8_t>& data, uint16_t width,
                               uint16_t height, uint16_t bytesPerRow, char lit, char dark);
    // False for a null path, a file that cannot be created or a failed write.
    static bool Save(const char* path, const std::vector<uint8_t>& data, uint16_t width, uint16_t height,
                     uint16_t bytesPerRow, char lit, char dark);
};

} // namespace Oru::DevireController::Vorduc::ExportImage
