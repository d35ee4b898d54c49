// The value of a key byte in a module's state notification; any byte value passes unchanged.
#pragma once

#include <cstdint>

enum class KeyState : uint8_t
{
    Unknown = 0,
    Released = 1,
    JustPressed = 2,
    Hold = 3,
    JustReleased = 4,
};
