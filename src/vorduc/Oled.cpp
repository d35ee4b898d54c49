// OLED content and its packets.
#include "vorduc/Oled.h"

#include "vorduc/Log.h"
#include "vorduc/Module.h"

#include <iomanip>
#include <vector>

namespace Oru::DevireController::Vorduc {

namespace {

// Keeps the wanted screen, bar and icons of a module's OLED and sends what has changed. Setters
// store a value and raise its flag in `_modified`; SendModified later lowers each flag and sends
// the matching packet through the module. The position of a change flag is its packet's
// sub-command: IconsModified is 0x20, bit 5, and goes out as sub-command 5. ScreenMode is no
// change flag but records that a full screen, not the icons, is in force.
constexpr uint32_t Forever = 0xFFFFFFFF;
constexpr unsigned PauseUs = 100;
constexpr uint32_t ModeBits = Oled::ScreenMode | Oled::ClearModified | Oled::IconsModified |
                              Oled::BarModified | Oled::ScreenModified;
const char* const names[] = {"FullScreen", "", "", "", "Bar", "Icons", "", "Clear"};

} // namespace

Oled::Oled(Module& module) : _module(module)
{
    // The member declaration gives the icons no initial value, and before C++20 a
    // default-constructed atomic holds none.
    for (auto& icon : _icons)
        icon = 0;
}

int Oled::GetActualCount() const
{
    return Module::GetIconsCount(_module.GetType());
}

void Oled::SetIcon(int slot, uint16_t icon)
{
    if (slot < 0 || slot >= Slots)
        return;
    const uint32_t modified = _modified.load();
    // In screen mode even an unchanged icon goes on, since setting it is what takes the display
    // back to icons.
    if (_icons[slot].load() == icon && (modified & ScreenMode) == 0)
        return;
    _icons[slot] = icon;
    if (modified & ScreenMode) {
        // Pending screen and bar changes are dropped along with the mode, so the next update sends
        // just the clear and the icons.
        _modified &= ~ModeBits;
        _modified |= ClearModified | IconsModified;
    } else {
        _modified |= IconsModified;
    }
}

uint16_t Oled::GetIcon(int slot) const
{
    return slot >= 0 && slot < Slots ? _icons[slot].load() : 0;
}

void Oled::RequestClear()
{
    // A plain store drops ScreenMode as well, so the next SetScreen sends its screen even when the
    // number is unchanged.
    _modified = ClearModified;
}

void Oled::SetScreen(uint8_t screen)
{
    // Entering screen mode drops pending icon and bar changes and asks for a clear; an unchanged
    // screen is skipped only once the mode is on.
    if ((_modified.load() & ScreenMode) == 0) {
        _modified &= ~ModeBits;
        _modified |= ScreenMode | ClearModified;
    } else if (_fullScreen.load() == screen) {
        return;
    }
    _fullScreen = screen;
    _modified |= ScreenModified;
}

void Oled::SetBarValue(uint8_t value)
{
    if (_bar.load() == value)
        return;
    _bar = value;
    _modified |= BarModified;
}

void Oled::SendRequest(const uint8_t* data, unsigned size)
{
    std::vector<uint8_t> reply;
    _module.SendAndLogAck(data, size, reply, Forever, PauseUs);
}

void Oled::SendClear(uint8_t value)
{
    _modified &= ~ClearModified;
    // The length byte reads 2 and one data byte follows.
    const uint8_t request[] = {1, 7, 2, value};
    SendRequest(request, sizeof request);
}

void Oled::SendModifiedBar()
{
    // Lowering and testing the flag in one step loses no change: a value stored afterwards raises
    // the flag again and goes out with the next update.
    if ((_modified.fetch_and(~BarModified) & BarModified) == 0)
        return;
    const uint8_t request[] = {1, 4, 1, _bar.load()};
    SendRequest(request, sizeof request);
}

void Oled::SendModifiedIcons()
{
    if ((_modified.fetch_and(~IconsModified) & IconsModified) == 0)
        return;
    uint8_t request[3 + 2 * Slots] = {1, 5, 2 * Slots};
    for (int i = 0; i < Slots; ++i) {
        const uint16_t icon = _icons[i].load();
        // Low byte first: icon 0x0123 travels as 0x23, 0x01. All 20 slots are sent, 43 bytes in
        // total, whatever GetActualCount gives.
        request[3 + 2 * i] = static_cast<uint8_t>(icon & 0xFF);
        request[4 + 2 * i] = static_cast<uint8_t>(icon >> 8);
    }
    SendRequest(request, sizeof request);
}

void Oled::SendModifiedScreen()
{
    if ((_modified.fetch_and(~ScreenModified) & ScreenModified) == 0)
        return;
    const uint8_t request[] = {1, 0, 1, _fullScreen.load()};
    SendRequest(request, sizeof request);
}

void Oled::SendModified()
{
    // The clear goes first so that it cannot wipe the bar, icons or screen sent after it.
    if (_modified.load() & ClearModified)
        SendClear(0);
    SendModifiedBar();
    SendModifiedIcons();
    SendModifiedScreen();
}

void Oled::ForceClear(uint8_t screen)
{
    _fullScreen = screen;
    _modified |= ScreenModified;
    SendModifiedScreen();
}

const char* Oled::GetSubCommandName(uint8_t subCommand)
{
    return subCommand < 8 ? names[subCommand] : "";
}

bool Oled::Log(std::ostream& os, bool answer, const uint8_t* packet)
{
    if (packet[0] != 1)
        return false;
    os << "Oled::";
    if (answer) {
        os << GetSubCommandName(packet[1]);
        return true;
    }
    os << "Write" << GetSubCommandName(packet[1]);
    switch (packet[1]) {
    case 0:
    case 4:
        os << '(' << unsigned(packet[3]) << ')';
        break;
    case 5: {
        uint16_t icons[30];
        // An icon takes two bytes, so a length of 40 gives 20 icons; the cap of 30 keeps the copy
        // inside the array.
        const unsigned count = packet[2] / 2u;
        for (unsigned i = 0; i < count && i < 30; ++i)
            icons[i] = static_cast<uint16_t>(packet[3 + 2 * i] | packet[4 + 2 * i] << 8);
        os << '(';
        Vorduc::Log::LogShortArray(os, icons, count < 30 ? count : 30);
        os << ')';
        break;
    }
    case 7: {
        const std::ios_base::fmtflags flags = os.flags();
        os << "(0x" << std::hex << unsigned(packet[4]) << ')';
        os.flags(flags);
        break;
    }
    default:
        break;
    }
    return true;
}

} // namespace Oru::DevireController::Vorduc
