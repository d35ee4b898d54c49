// The "HDMI zoom" tile: switches the scale between 1.0 and 2.22.
#include "Sources/ViewModels/Hdmi2ToolViewModel.h"

namespace {

constexpr double ZoomScale = 2.22;

} // namespace

Hdmi2ToolViewModel::Hdmi2ToolViewModel(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                                       bool enabled, QObject* parent)
    : ToggleOptionViewModel(QStringLiteral("HDMI zoom"), QStringLiteral("Toggle zoom on HDMI display."), enabled,
                            parent),
      _options(options)
{
    // Exact comparison works here because 1.0 has an exact double form and execute() writes that
    // same literal.
    ShowState(_options.GetScale() != 1.0);
}

void Hdmi2ToolViewModel::execute()
{
    // From 1.5, say, the first click gives 1.0 and OFF, and the second gives 2.22 and ON.
    const bool zoom = _options.GetScale() == 1.0;
    _options.SetScale(zoom ? ZoomScale : 1.0);
    ShowState(zoom);
}
