// Text pictures.
#include "vorduc/ExportImageAscii.h"

#include "Oru/Wy/Core/Exception.h"

#include <fstream>
#include <string>

namespace Oru::DevireController::Vorduc::ExportImage {

namespace {

// Renders packed pixel bytes as lines of text, one character per pixel. Save opens the file and
// passes it to Write, which asks BitsPerPixel for the depth and then builds one line per row. No
// depth is passed in: it follows from the width and the number of data bytes.
constexpr uint8_t masks[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

int BitsPerPixel(uint16_t width, std::size_t size)
{
    using Oru::Wy::Core::Exception::InvalidArgument;
    std::size_t fourBits = 0;
    std::size_t oneBit = 0;
    if (width == 48) {
        // 48 × 16 pixels at two per byte give 384 bytes. The 1-bit form is 16 rows of 8 bytes, so
        // a row holds 64 bits for 48 pixels.
        fourBits = 384;
        oneBit = 128;
    } else if (width == 256) {
        fourBits = 8192;
        oneBit = 2048;
    } else {
        throw InvalidArgument(ORU_SOURCE_INFO,
                              "invalid width " + std::to_string(width) + " icon " + "48" + " screen " + "256");
    }
    if (size == fourBits)
        return 4;
    if (size == oneBit)
        return 1;
    throw InvalidArgument(ORU_SOURCE_INFO, "invalid size " + std::to_string(size));
}

} // namespace

std::ostream& Ascii::Write(std::ostream& stream, const std::vector<uint8_t>& data, uint16_t width, uint16_t height,
                           uint16_t bytesPerRow, char lit, char dark)
{
    const int bits = BitsPerPixel(width, data.size());
    std::string line;
    for (std::size_t r = 0; r < height; ++r) {
        const uint8_t* row = data.data() + r * bytesPerRow;
        line.clear();
        if (bits == 4) {
            for (std::size_t i = 0; i < bytesPerRow; ++i) {
                // The high half of a byte is the left pixel. Any level but 0 counts as lit, so
                // levels 1 and 15 look the same.
                line += (row[i] & 0xF0) != 0 ? lit : dark;
                line += (row[i] & 0x0F) != 0 ? lit : dark;
            }
        } else {
            // Stopping at the width drops a row's padding: at width 48 with 8 bytes per row, the
            // last two bytes are not drawn.
            for (std::size_t i = 0; i < bytesPerRow && line.size() < width; ++i) {
                for (const uint8_t mask : masks) {
                    if (line.size() >= width)
                        break;
                    line += (row[i] & mask) != 0 ? lit : dark;
                }
            }
        }
        line += '\n';
        stream << line;
    }
    return stream;
}

bool Ascii::Save(const char* path, const std::vector<uint8_t>& data, uint16_t width, uint16_t height,
                 uint16_t bytesPerRow, char lit, char dark)
{
    if (path == nullptr)
        return false;
    std::ofstream file(path, std::ios::trunc);
    if (!file.is_open())
        return false;
    Write(file, data, width, height, bytesPerRow, lit, dark);
    // Buffered output may fail only when it reaches the file, so the flush must come before the
    // state is tested.
    file.flush();
    return file.good();
}

} // namespace Oru::DevireController::Vorduc::ExportImage
