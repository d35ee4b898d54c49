// The "Frame rate" tile: switches the frame-rate display on and off.
#include "Sources/ViewModels/FramerateToolViewModel.h"

FramerateToolViewModel::FramerateToolViewModel(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                                               bool enabled, QObject* parent)
    : ToggleOptionViewModel(QStringLiteral("Frame rate"),
                            QStringLiteral("Toggle display frame rate."), enabled, parent),
      _options(options)
{
    // The tile starts from the option's present value, so it is right before the first click.
    ShowState(_options.IsFrameRateVisible());
}

void FramerateToolViewModel::execute()
{
    // The new state is the opposite of the option, not of the tile, so a change made elsewhere is
    // still flipped correctly.
    const bool on = !_options.IsFrameRateVisible();
    _options.SetFrameRateVisible(on);
    ShowState(on);
}
