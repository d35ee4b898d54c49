// The raw icon file: the 384 header-less pixel bytes of a 48 × 16 icon at 4 bits per pixel.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

namespace Oru::DevireController::Vorduc {

class Ico
{
public:
    static constexpr std::size_t Size = 384;

    // The first 384 bytes; fewer leave the vector empty. Returns the bytes read.
    static int Load(std::istream& stream, std::vector<uint8_t>& pixels);
    // ".bmp" in any case goes to the BMP reader, any other extension is a raw
    // file; std::runtime_error "cannot read <path>" when a raw file cannot be
    // opened or the path has no extension.
    static void Load(const char* path, std::vector<uint8_t>& pixels);
    // Any bytes, unchanged.
    static std::ostream& Write(std::ostream& stream, const std::vector<uint8_t>& bytes);
    static bool Save(const char* path, const std::vector<uint8_t>& bytes);
};

} // namespace Oru::DevireController::Vorduc
