// Writing one LED group.
#include "Oru/DevireController/Tessolan/Features/LedsGroup.h"

#include "Oru/DevireController/Communication/ICommunicationProtocol.h"
#include "Oru/DevireController/Tessolan/Command/Packets.h"
#include "Oru/DevireController/Tessolan/Features/WriteCheck.h"

namespace Oru::DevireController::Tessolan::Features {

namespace {
constexpr int TimeoutMs = 100;
constexpr int Tries = 1;
} // namespace

LedsGroup::LedsGroup(const Oru::DevireController::Features::SystemPalette& palette, uint8_t subCommand, int count,
                     int arraySize)
    : _leds(palette, count, arraySize), _subCommand(subCommand)
{
}

void LedsGroup::Write(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures)
{
    if (!_leds.IsDirty() && !_leds.IsAlternateVisible())
        return;
    const int count = _leds.GetCount();
    if (count == 0) {
        _leds.SetDirty(false);
        return;
    }
    // With both marks set only the change mark is cleared: the next pass
    // sends the group once more for the blink switch.
    if (_leds.IsDirty()) {
        _leds.SetDirty(false);
        protocol.NotifyButtonChanged();
    } else {
        _leds.SetAlternateVisible(false);
    }

    // Copied after the marks were cleared: a Set from now on marks the group
    // again and is sent with the next pass.
    const std::vector<Oru::DevireController::Features::ColorRgb> colors =
        _leds.IsShowingAlternate() ? _leds.GetAlternateColors() : _leds.GetColors();
    Command::LedsPacket packet(_subCommand, count);
    packet.SetColors(_subCommand, colors.data(), count);

    const int length = static_cast<int>(packet.GetSize());
    AppendWriteCheck(futures, protocol.TransmitCommand(packet.GetBytes(), packet.GetSize(), nullptr, TimeoutMs, Tries),
                     length, [this] { _leds.SetDirty(true); });
}

} // namespace Oru::DevireController::Tessolan::Features
