// The "Tft back light" tile: one brightness step per click, the step as its status.
#pragma once

#include "Sources/TftBackLightCommands.h"
#include "Sources/ViewModels/CommandToolViewModel.h"

#include <string>

class TftBackLightViewModel : public CommandToolViewModel<TftBackLight>
{
public:
    // Starts at step 8. `folder` is the backlight's sysfs folder; `logger` may be null.
    TftBackLightViewModel(bool enabled, QObject* parent,
                          const std::string& folder = Oru::DevireController::Tessolan::TftBacklight::_base,
                          Oru::Wy::Core::ILogger* logger = nullptr);

    using CommandToolViewModel<TftBackLight>::SetStatus;
    // The current step in decimal.
    void SetStatus() override;
};
