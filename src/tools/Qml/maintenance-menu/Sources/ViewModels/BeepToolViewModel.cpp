// The "Beep" tile: the panel beeper on and off.
#include "Sources/ViewModels/BeepToolViewModel.h"

namespace {

constexpr int BeeperGpio = 42;

} // namespace

BeepToolViewModel::BeepToolViewModel(bool enabled, QObject* parent, const std::string& gpioFolder)
    : ToggleOptionViewModel(QStringLiteral("Beep"), QStringLiteral("Toggle beep."), enabled, parent),
      _command(std::make_unique<BeepCommand>(BeeperGpio, gpioFolder))
{
}

void BeepToolViewModel::execute()
{
    if (!_command)
        return;
    _command->Execute();
    ShowState(_command->IsOn());
}
