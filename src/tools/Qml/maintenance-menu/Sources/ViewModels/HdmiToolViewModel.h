// The "TFT/HDMI" tile: switches the output and ends the menu so that the next start uses it.
#pragma once

#include "Sources/ViewModels/IApplicationOptionsViewModel.h"
#include "Sources/ViewModels/ToggleOptionViewModel.h"

class HdmiToolViewModel
    : public ToggleOptionViewModel<Oru::Icons::Qt::FontAwesome::ToggleOn, Oru::Icons::Qt::FontAwesome::ToggleOff>
{
public:
    // Shows the output in use; `options` is not owned and must outlive the tile.
    HdmiToolViewModel(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options, bool enabled,
                      QObject* parent);

    // On the HDMI output: scale 1.0, "TFT" and exit code 60; on the TFT: scale 2.22,
    // "HDMI" and exit code 61.
    void execute() override;

    using ToggleOptionViewModel::SetStatus;
    // The ON icon and "HDMI", or the OFF icon and "TFT".
    void SetStatus(bool hdmi);

private:
    Oru::Maintenance::Presentation::IApplicationOptionsViewModel& _options;
};
