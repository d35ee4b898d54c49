// The panel beeper on its GPIO line, switched on and off by each run.
#include "Sources/BeepCommand.h"

BeepCommand::BeepCommand(int gpio, const std::string& gpioFolder)
    : _io(gpioFolder + "gpio" + std::to_string(gpio) + "/value")
{
}

BeepCommand::~BeepCommand()
{
    if (_on)
        static_cast<void>(_io.Write('1'));
}

void BeepCommand::Execute()
{
    _on = !_on;
    static_cast<void>(_io.Write(_on ? '0' : '1'));
}
