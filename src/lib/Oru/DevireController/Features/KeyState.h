// The states of a key as notifications report them, with their names and letters.
#pragma once

#include <cstdint>

namespace Oru::DevireController::Features {

enum class KeyState : uint8_t
{
    // Not yet reported.
    Unknown = 0,
    Released = 1,
    // Went down; reported once.
    JustPressed = 2,
    Hold = 3,
    // Went up; reported once.
    JustReleased = 4,
};

class KeyStateHelper
{
public:
    KeyStateHelper() = delete;

    // "Unknown" ... "JustReleased"; an empty text above 4, so that a byte
    // from a device is never read past the table.
    static const char* GetString(unsigned int state);
    // One of "? PHR" in value order; '~' for a value above 4.
    static char ToLetter(KeyState state);
    // Sets `state` to Unknown, then to the state of `letter`; false when
    // `letter` is none of the five (case matters).
    static bool TryParse(char letter, KeyState& state);
};

} // namespace Oru::DevireController::Features
