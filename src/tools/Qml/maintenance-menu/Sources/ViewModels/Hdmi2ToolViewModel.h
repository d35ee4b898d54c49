// The "HDMI zoom" tile: switches the scale between 1.0 and 2.22.
#pragma once

#include "Sources/ViewModels/IApplicationOptionsViewModel.h"
#include "Sources/ViewModels/ToggleOptionViewModel.h"

class Hdmi2ToolViewModel
    : public ToggleOptionViewModel<Oru::Icons::Qt::FontAwesome::ToggleOn, Oru::Icons::Qt::FontAwesome::ToggleOff>
{
public:
    // ON for any scale but exactly 1.0; `options` is not owned and must outlive the tile.
    Hdmi2ToolViewModel(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options, bool enabled,
                       QObject* parent);

    // Scale 1.0 becomes 2.22 (ON), any other becomes 1.0 (OFF); the menu goes on.
    void execute() override;

private:
    Oru::Maintenance::Presentation::IApplicationOptionsViewModel& _options;
};
