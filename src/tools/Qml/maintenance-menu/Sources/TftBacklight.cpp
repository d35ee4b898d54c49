// The TFT backlight's brightness through its sysfs files.
#include "Sources/TftBacklight.h"

#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <algorithm>

namespace Oru::DevireController::Tessolan {

// Writes brightness values to sysfs, capped at a maximum that the first positive value makes it
// read. The result of that read is kept in the object, so later values need only one write.
const std::string TftBacklight::_base = "/sys/class/backlight/backlight_ldb/";

TftBacklight::TftBacklight(const std::string& folder, Oru::Wy::Core::ILogger* logger)
    : _brightness(folder + "brightness"), _maxBrightness(folder + "max_brightness"),
      _actualBrightness(folder + "actual_brightness"), _logger(logger)
{
}

bool TftBacklight::SetValue(int value)
{
    int written = 0;
    if (value > 0) {
        // With a maximum of 7, a value of 15 writes 7. An unusable maximum is stored as 0, no
        // longer negative, so neither the read nor the warning is repeated.
        if (_maximum < 0) {
            _maximum = std::max(_maxBrightness.ReadInt(), 0);
            if (_maximum == 0)
                ORU_LOG_WARNING(_logger, "No maximum brightness in " << _maxBrightness.GetPath()
                                                                      << ": brightness values are not capped");
        }
        written = _maximum > 0 ? std::min(value, _maximum) : value;
    }
    return _brightness.Write(std::to_string(written));
}

} // namespace Oru::DevireController::Tessolan
