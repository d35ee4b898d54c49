// The "Trace Tessolan" tile: switches the controller's Tessolan protocol trace on and off.
#include "Sources/ViewModels/TraceTessolanCommandsToolViewModel.h"

TraceTessolanCommandsToolViewModel::TraceTessolanCommandsToolViewModel(
    Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options, bool enabled, QObject* parent)
    : ToggleOptionViewModel(QStringLiteral("Trace Tessolan"),
                            QStringLiteral("Toggle trace tessolan usb protocol."), enabled, parent),
      _options(options)
{
    ShowState(_options.IsTraceTessolan());
}

void TraceTessolanCommandsToolViewModel::execute()
{
    const bool on = !_options.IsTraceTessolan();
    _options.SetTraceTessolan(on);
    ShowState(on);
}
