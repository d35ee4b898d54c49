// The module's LED colours, sent group by group.
#pragma once

#include "vorduc/ModuleType.h"

#include <cstdint>
#include <mutex>
#include <ostream>

namespace Oru::DevireController::Vorduc {

class Module;

class Led
{
public:
    enum class Color : int
    {
        Black = 0,
        DimRed,
        DimGreen,
        DimBlue,
        Grey,
        Red,
        Green,
        Blue,
        White,
        Cyan,
        Magenta,
        Yellow,
    };

    static constexpr int Count = 33;
    static const uint8_t _colorTable[12][3];

    explicit Led(Module& module);

    void Initialize(ModuleType type);
    // Indices 0 to 32; another index changes nothing.
    void Set(int index, uint8_t red, uint8_t green, uint8_t blue);
    void Set(int index, Color color);
    void SetDirty(int index, bool dirty);
    int GetRgb(int index) const;
    // Black when no table colour matches.
    Color Get(int index) const;
    // Groups 0 to 3; another group sends nothing.
    void Send(uint8_t group);
    void SendModified();
    void SendAll();

    static const char* GetSubCommandName(uint8_t subCommand);
    static bool Log(std::ostream& os, bool answer, const uint8_t* packet);

private:
    void MarkLocked(int index, bool dirty);

    Module& _module;
    // The reader thread sends while the main thread sets colours.
    mutable std::mutex _lock;
    uint8_t _colors[Count * 3] = {};
    uint8_t _dirty[4] = {0xFF, 0xFF, 0xFF, 0xFF};
};

} // namespace Oru::DevireController::Vorduc
