// The TFT backlight's brightness through its sysfs files.
#pragma once

#include "Common/InputOutput.h"

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <string>

namespace Oru::DevireController::Tessolan {

// Main thread only.
class TftBacklight
{
public:
    // The backlight's sysfs folder, with its final slash.
    static const std::string _base;

    // `folder` holds "brightness", "max_brightness" and "actual_brightness" and ends with a
    // slash; `logger` may be null.
    explicit TftBacklight(const std::string& folder = _base, Oru::Wy::Core::ILogger* logger = nullptr);

    // Writes the value as decimal text: 0 for a value of 0 or less, else at most the
    // device's maximum, read once on first need. A maximum that cannot be read or reads as
    // 0 caps nothing (one Warning). True when the write succeeded.
    bool SetValue(int value);

private:
    const InputOutput _brightness;
    const InputOutput _maxBrightness;
    const InputOutput _actualBrightness;
    Oru::Wy::Core::ILogger* const _logger;
    // -1 until read; 0 when the device gave no usable maximum.
    int _maximum = -1;
};

} // namespace Oru::DevireController::Tessolan
