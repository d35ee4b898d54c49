// The "Beep" tile: the panel beeper on and off.
#pragma once

#include "Sources/BeepCommand.h"
#include "Sources/ViewModels/ToggleOptionViewModel.h"

#include <memory>
#include <string>

// No status until the first click.
class BeepToolViewModel
    : public ToggleOptionViewModel<Oru::Icons::Qt::FontAwesome::BellSlashO, Oru::Icons::Qt::FontAwesome::BellO>
{
public:
    // The beeper of GPIO 42 under `gpioFolder`.
    BeepToolViewModel(bool enabled, QObject* parent, const std::string& gpioFolder = BeepCommand::DefaultGpioFolder);

    // Toggles the beeper: ON shows BellSlashO, OFF BellO.
    void execute() override;

private:
    // Silences a sounding beeper when the tile goes.
    std::unique_ptr<BeepCommand> _command;
};
