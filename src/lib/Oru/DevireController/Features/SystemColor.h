// The named system colours, their names and parsing.
#pragma once

#include <ostream>

namespace Oru::DevireController::Features {

enum class SystemColor : int
{
    // 0 to 13 are the palette colours.
    Black = 0,
    White = 1,
    Red = 2,
    Green = 3,
    Blue = 4,
    Pink = 5,
    DeepPurple = 6,
    Cyan = 7,
    Teal = 8,
    Lime = 9,
    Yellow = 10,
    Orange = 11,
    Playlist = 12,
    NetPlaylist = 13,
    // The number of palette colours; as an LED test, "lit".
    Any = 14,
    // As an LED test: colour and alternate colour differ.
    Blinking = 15,
    // What a failed parse stores.
    Custom = 16,
    // The name of every value from here up.
    Unknown = 17,
};

class SystemColorHelper
{
public:
    SystemColorHelper() = delete;

    // "Unknown" for every value outside 0 to 16.
    static const char* ToString(SystemColor color);
    // 0 to 17; anything else stores Custom.
    static bool TryParse(int value, SystemColor& color);
    // A single digit, or a name or alias in any letter case; stores Custom on failure.
    static bool TryParse(const char* text, SystemColor& color);
    static SystemColor Parse(const char* text);
    static SystemColor Parse(int value);
};

std::ostream& operator<<(std::ostream& stream, SystemColor color);

} // namespace Oru::DevireController::Features
