// The "Tft back light ramp-up" tile: the backlight through all its steps, then back to 8.
#pragma once

#include "Sources/TftBackLightCommands.h"
#include "Sources/ViewModels/CommandToolViewModel.h"

#include <chrono>
#include <string>

// Its status stays empty. A click blocks the main thread for the ramp (16 pauses).
class TftBackLightRampUpViewModel : public CommandToolViewModel<TftBackLightRampUp>
{
public:
    // `folder` is the backlight's sysfs folder; `logger` may be null; `pause` holds each step.
    TftBackLightRampUpViewModel(bool enabled, QObject* parent,
                                const std::string& folder = Oru::DevireController::Tessolan::TftBacklight::_base,
                                Oru::Wy::Core::ILogger* logger = nullptr,
                                std::chrono::milliseconds pause = TftBackLightRampUp::DefaultPause);
};
