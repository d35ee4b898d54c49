// One LED group of a protocol-backed module (Master, working groups, jog dial), written with its own LED command.
#pragma once

#include "Oru/DevireController/Features/LedsFeature.h"

#include <cstdint>
#include <future>
#include <vector>

namespace Oru::DevireController::Communication {
class ICommunicationProtocol;
}

namespace Oru::DevireController::Tessolan::Features {

class LedsGroup
{
public:
    // `count` LEDs in use of `arraySize`, all 000000 and marked; `subCommand`
    // is the group's number in the LED command.
    LedsGroup(const Oru::DevireController::Features::SystemPalette& palette, uint8_t subCommand, int count,
              int arraySize);

    LedsGroup(const LedsGroup&) = delete;
    LedsGroup& operator=(const LedsGroup&) = delete;

    // Threads: any.
    Oru::DevireController::Features::LedsFeature& GetLedsFeature() { return _leds; }
    // Threads: any.
    const Oru::DevireController::Features::LedsFeature& GetLedsFeature() const { return _leds; }
    // Threads: any.
    uint8_t GetSubCommand() const { return _subCommand; }

    // Sends the group's LEDs in use when they changed or when the blink
    // switch changed what they show; an empty group never sends. The change
    // mark is cleared when the packet starts and set again when the module
    // does not acknowledge it.
    // Threads: main.
    void Write(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures);

private:
    Oru::DevireController::Features::LedsFeature _leds;
    const uint8_t _subCommand;
};

} // namespace Oru::DevireController::Tessolan::Features
