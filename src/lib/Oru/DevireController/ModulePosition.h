// Where a module sits in the panel: top or bottom, left or right, internal or external.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace Oru::DevireController {

// A set of flags; a clear flag means bottom, right or external.
enum class ModulePosition : uint8_t
{
    BottomRightExternal = 0,
    Internal = 2,
    Left = 4,
    Top = 8,
    // No module has it: lookups use it for any position, and an unparsed record holds it.
    Any = 0xF0,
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
    ModulePositionHelper() = delete;

    // T or B, then L or R, then I or E, upper case; later characters are
    // ignored. On a mismatch `position` keeps the flags read before it.
    static bool TryParseLetters(const char* letters, ModulePosition& position);
    // Three letters from the Top, Left and Internal flags; other bits are ignored.
    static std::string GetLetters(ModulePosition position);
    // "Top" or "Bottom", "Left" or "Right", then " extern" unless internal.
    static std::string GetName(ModulePosition position);
};

std::ostream& operator<<(std::ostream& stream, ModulePosition position);

} // namespace Oru::DevireController
