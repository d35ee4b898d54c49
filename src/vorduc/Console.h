// Console functions; on this platform only GetSize does anything.
#pragma once

#include <cstdint>

namespace Oru::DevireController::Vorduc {

// A position on the console.
struct COORD
{
    int16_t X;
    int16_t Y;
};

class Console
{
public:
    static bool EnableVirtualTerminal() { return false; }
    static void Clear(const void*) {}
    static void Clear(int16_t, int16_t, uint16_t) {}
    static void SetPosition(COORD) {}
    static COORD Status(int16_t, int16_t) { return COORD{0, 0}; }
    static bool HideCursor() { return true; }
    static bool ShowCursor() { return true; }
    static bool ShowCursor(uint32_t) { return true; }
    // The window size of standard output's terminal: 0, or -1 with width and
    // height left as the caller set them when standard output is no terminal.
    static int GetSize(int16_t& width, int16_t& height);
    static void SetSize(int16_t, int16_t) {}
};

} // namespace Oru::DevireController::Vorduc
