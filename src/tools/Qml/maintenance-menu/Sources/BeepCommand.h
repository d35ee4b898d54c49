// The panel beeper on its GPIO line, switched on and off by each run.
#pragma once

#include "Common/InputOutput.h"

#include "Oru/Wy/Core/Threading/ICommand.h"

#include <string>

// The line is active low: '0' sounds the beeper, '1' silences it. Main thread only.
class BeepCommand : public Oru::Wy::Core::ICommand
{
public:
    static constexpr const char* DefaultGpioFolder = "/sys/class/gpio/";

    // Drives the value file `gpioFolder` + "gpio" + the number + "/value"; the beeper is
    // taken to be off.
    explicit BeepCommand(int gpio, const std::string& gpioFolder = DefaultGpioFolder);
    // Silences a beeper that this command left on.
    ~BeepCommand() override;

    BeepCommand(const BeepCommand&) = delete;
    BeepCommand& operator=(const BeepCommand&) = delete;

    // Toggles the beeper; the state changes even when the file cannot be written.
    void Execute() override;

    bool IsOn() const { return _on; }

private:
    const Oru::DevireController::Tessolan::InputOutput _io;
    bool _on = false;
};
