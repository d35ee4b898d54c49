// The mounting position of a module: a bit set in one byte, with its letters and names.
#pragma once

#include <cstdint>
#include <string>

namespace Oru::DevireController::Vorduc {

// A clear bit means Bottom, Right and Extern.
enum class ModulePosition : uint8_t
{
    BottomRightExtern = 0,
    Internal = 2,
    Left = 4,
    Top = 8,
};

constexpr ModulePosition operator|(ModulePosition a, ModulePosition b)
{
    return static_cast<ModulePosition>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

constexpr bool HasFlag(ModulePosition position, ModulePosition flag)
{
    return (static_cast<uint8_t>(position) & static_cast<uint8_t>(flag)) != 0;
}

class ModulePositionHelper
{
public:
    // Three upper-case letters: T or B, L or R, I or E; later characters are ignored.
    // On failure the position keeps the bits already set.
    static bool TryParseLetters(const char* letters, ModulePosition& position);
    static std::string GetLetters(ModulePosition position);
    // For example "TopLeft" or "BottomRight extern".
    static std::string GetName(ModulePosition position);
};

} // namespace Oru::DevireController::Vorduc
