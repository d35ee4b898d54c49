// Writing the OLED's marked parts.
#include "Oru/DevireController/Tessolan/Features/Oled.h"

#include "Oru/DevireController/Communication/ICommunicationProtocol.h"
#include "Oru/DevireController/Tessolan/Command/Commands.h"
#include "Oru/DevireController/Tessolan/Command/Packets.h"
#include "Oru/DevireController/Tessolan/Features/WriteCheck.h"
#include "Oru/Wy/Core/Exception.h"

#include <vector>

namespace Oru::DevireController::Tessolan::Features {

namespace {
constexpr int TimeoutMs = 100;
constexpr int Tries = 1;

// Starts the report's transaction and appends its check.
template <typename Report>
void Send(Communication::ICommunicationProtocol& protocol, const Report& report,
          std::vector<std::future<void>>& futures, std::function<void()> onNotAcknowledged,
          std::function<void()> first = {})
{
    AppendWriteCheck(futures, protocol.TransmitCommand(report.GetBytes(), report.GetSize(), nullptr, TimeoutMs, Tries),
                     static_cast<int>(report.GetSize()), std::move(onNotAcknowledged), std::move(first));
}
} // namespace

Oled::Oled(uint16_t slotCount, uint16_t progressBar) : OledFeature(slotCount, progressBar) {}

void Oled::WriteModified(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures)
{
    if (IsDirty()) {
        if (IsFullscreen()) {
            WriteFullscreen(protocol, futures);
        } else {
            Packet report = NewIconsReport();
            if (_clearFirst) {
                Clear(protocol, futures);
                // The clear consumed the mark; the icons must follow.
                SetDirty(true);
            }
            SendIcons(report, protocol, futures);
        }
    }
    if (IsContrastDirty())
        WriteContrast(protocol, futures);
    if (IsProgressDirty())
        WriteProgressBar(protocol, futures);
}

void Oled::Write(Communication::ICommunicationProtocol& protocol, uint8_t subCommand, uint8_t length,
                 std::vector<std::future<void>>& futures)
{
    if (!IsDirty() || GetSlotCount() == 0) {
        SetDirty(false);
        return;
    }
    // The icon mark only: a pending switch of the shown icon set stays pending.
    SetDirty(false);
    Packet report(Command::Oled::Command, subCommand, length);
    if (subCommand == Command::Oled::FullScreen) {
        report.data[0] = GetScreen();
        _clearFirst = true;
    } else if (subCommand != Command::Oled::Background) {
        return;
    }
    Send(protocol, report, futures, [this] { SetDirty(true); });
}

void Oled::Clear(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures)
{
    Write(protocol, Command::Oled::Background, 2, futures);
}

void Oled::WriteFullscreen(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures)
{
    Write(protocol, Command::Oled::FullScreen, 1, futures);
}

void Oled::WriteIcons(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures)
{
    if (!IsDirty())
        return;
    Packet report = NewIconsReport();
    SendIcons(report, protocol, futures);
}

Packet Oled::NewIconsReport() const
{
    // The report's own length check fails beyond 30 slots, the icon array's beyond 20.
    Packet report(Command::Oled::Command, Command::Oled::Icons, 2u * GetSlotCount());
    const std::size_t count = GetSlotCount();
    const std::size_t capacity = MaxSlots;
    PRECONDITION(count <= capacity);
    return report;
}

void Oled::SendIcons(Packet& report, Communication::ICommunicationProtocol& protocol,
                     std::vector<std::future<void>>& futures)
{
    if (IsAlternateSwitchPending()) {
        // Only the shown set switched: no button change, and the icon mark
        // stays, so an icon change made with the switch is written once more.
        SetAlternateSwitchPending(false);
    } else {
        protocol.NotifyButtonChanged();
        SetDirty(false);
    }
    _clearFirst = false;

    // Read after the marks were cleared: a change from now on marks the
    // icons again and is written with the next pass.
    const std::vector<uint16_t> ids = ShowAlternateIcons() ? GetAlternateIcons() : GetIcons();
    const uint16_t offset = GetIconsOffset();
    for (std::size_t slot = 0; slot < ids.size(); ++slot)
        LittleEndian::Write16(report.data + 2 * slot, static_cast<uint16_t>(ids[slot] + offset));

    Send(
        protocol, report, futures, [this] { SetDirty(true); },
        [this] { SetAlternateSwitchPending(false); });
}

void Oled::WriteContrast(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures)
{
    if (!IsContrastDirty())
        return;
    SetContrastDirty(false);
    const Command::DisplayPacket report(GetContrast());
    Send(protocol, report, futures, [this] { SetContrastDirty(true); });
}

void Oled::WriteProgressBar(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures)
{
    if (!IsProgressDirty())
        return;
    SetProgressDirty(false);
    const Command::OledBarPacket report(GetProgress());
    Send(protocol, report, futures, [this] { SetProgressDirty(true); });
}

} // namespace Oru::DevireController::Tessolan::Features
