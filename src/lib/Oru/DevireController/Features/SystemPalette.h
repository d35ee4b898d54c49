// The process-wide system palette: the RGB value of each system colour at the selected intensity.
#pragma once

#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/Wy/Core/System/Mutex.h"

namespace Oru::DevireController::Features {

// Read by the program's thread and the LED features while web-service
// threads change the intensity and single colours: every access locks.
class SystemPalette
{
public:
    static constexpr int ColorCount = static_cast<int>(SystemColor::Any);

    // A writable palette entry; reads and writes go through the palette's lock.
    class Entry
    {
    public:
        // Threads: main, web.
        Entry& operator=(const ColorRgb& color);
        // Threads: any.
        operator ColorRgb() const;

    private:
        friend class SystemPalette;
        Entry(SystemPalette& palette, SystemColor color) : _palette(palette), _color(color) {}

        SystemPalette& _palette;
        SystemColor _color;
    };

    // Created on first use at intensity 0, destroyed at program exit.
    // Threads: any.
    static SystemPalette& GetInstance();

    SystemPalette();
    SystemPalette(const SystemPalette&) = delete;
    SystemPalette& operator=(const SystemPalette&) = delete;

    // Copies the built-in palette of `value` (0 to 3) over the current
    // colours; the current intensity again changes nothing, so colours set by
    // hand stay. Outside 0 to 3: PreCondition, nothing changes.
    // Threads: main, web.
    void SetIntensity(int value);
    // Threads: any.
    int GetIntensity() const;

    // Palette colours only (Black to NetPlaylist), else PreCondition.
    // Threads: any.
    ColorRgb operator[](SystemColor color) const;
    // Threads: main, web.
    Entry operator[](SystemColor color);

    // The lowest palette colour whose current value equals `color`, or -1.
    // Threads: any.
    int IndexOf(ColorRgb color) const;

private:
    static const ColorRgb _palettes[4][ColorCount];

    // Guards _intensity and _colors, which web threads change while the main
    // thread and the LED features read them.
    mutable Oru::Wy::Core::Mutex _mutex;
    int _intensity ORU_GUARDED_BY(_mutex) = -1;
    ColorRgb _colors[ColorCount] ORU_GUARDED_BY(_mutex) = {};
};

} // namespace Oru::DevireController::Features
