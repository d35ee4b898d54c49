// The TFT backlight tools' commands: one brightness step per run, and a ramp through all steps.
#include "Sources/TftBackLightCommands.h"

#include <time.h>

#include <cerrno>

namespace {

// Drives the backlight through its brightness steps, either one step per Execute or as a blocking
// ramp that ends at the normal step. Both commands ignore the result of SetValue, so the sequence
// goes on when a write fails.
constexpr int BrightStep = 8;

// The whole pause, also across signals that interrupt it.
void Pause(std::chrono::milliseconds pause)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(pause);
    // nanosleep wants less than a full second here, so whole seconds are split off: 1500 ms become
    // 1 s and 500000000 ns.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(pause - seconds);
    timespec remaining{static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

} // namespace

TftBackLight::TftBackLight(const std::string& folder, Oru::Wy::Core::ILogger* logger) : _backlight(folder, logger)
{
}

TftBackLight::~TftBackLight()
{
    if (_step == 0)
        static_cast<void>(_backlight.SetValue(BrightStep));
}

void TftBackLight::Execute()
{
    ++_step;
    // Step 15 goes to 16, which is past the last, and wraps to 0.
    if (_step > _lastStep)
        _step = 0;
    static_cast<void>(_backlight.SetValue(_step));
}

TftBackLightRampUp::TftBackLightRampUp(const std::string& folder, Oru::Wy::Core::ILogger* logger,
                                       std::chrono::milliseconds pause)
    : _backlight(folder, logger), _pause(pause)
{
}

void TftBackLightRampUp::Execute()
{
    constexpr int LastStep = 15;
    for (_step = 0; _step <= LastStep;) {
        static_cast<void>(_backlight.SetValue(_step));
        ++_step;
        Pause(_pause);
    }
    static_cast<void>(_backlight.SetValue(_finalStep));
}
