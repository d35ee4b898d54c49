// Byte buffers written as blank-separated hexadecimal pairs, for tables of wire data.
#pragma once

#include <cstdint>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Oru::Testing {

// "05 03 0C" gives {0x05, 0x03, 0x0C}; anything but pairs of digits throws.
inline std::vector<uint8_t> HexBytes(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<uint8_t> bytes;
    std::string pair;
    while (stream >> pair) {
        if (pair.size() != 2 || pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw std::invalid_argument("not a hexadecimal byte: " + pair);
        bytes.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return bytes;
}

// The inverse, for readable failure messages.
inline std::string ToHex(const std::vector<uint8_t>& bytes)
{
    std::ostringstream stream;
    stream << std::hex << std::uppercase << std::setfill('0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        stream << (i == 0 ? "" : " ") << std::setw(2) << static_cast<unsigned int>(bytes[i]);
    return stream.str();
}

// `count` copies of " " + `pair`, for long runs of one byte in expected texts.
inline std::string RepeatPair(const std::string& pair, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " " + pair;
    return text;
}

// The bytes of a report layout that offers GetBytes and GetSize.
template <typename Layout>
std::vector<uint8_t> BytesOf(const Layout& packet)
{
    return std::vector<uint8_t>(packet.GetBytes(), packet.GetBytes() + packet.GetSize());
}

} // namespace Oru::Testing
