// LED colours and their group packets.
#include "vorduc/Led.h"

#include "vorduc/Log.h"
#include "vorduc/Module.h"
#include "vorduc/Trace.h"

#include <cstring>
#include <vector>

namespace Oru::DevireController::Vorduc {

namespace {

// Holds one RGB triple for each of 33 LEDs and sends them in four fixed groups. The setters change
// a triple and mark its group under the lock; SendModified takes the marks, clears them and sends
// those groups whole. Send copies the colours under the lock and transmits after releasing it, so
// a slow module does not hold up the setters.
constexpr uint32_t Forever = 0xFFFFFFFF;
constexpr unsigned PauseUs = 100;
const int groupFirst[] = {0, 8, 20, 32};
const int groupCount[] = {8, 12, 12, 1};
const char* const names[] = {"Master", "WorkingGroup1", "WorkingGroup2", "JogDial"};

// Has to agree with groupFirst and groupCount: index 25 gives group 2, whose colours start at LED
// 20, byte 3 * 20 = 60.
int GroupOf(int index)
{
    if (index < 8)
        return 0;
    if (index < 20)
        return 1;
    if (index > 31)
        return 3;
    return 2;
}

} // namespace

const uint8_t Led::_colorTable[12][3] = {
    {0, 0, 0},   {40, 0, 0},   {0, 40, 0},    {0, 0, 40},    {40, 40, 40},  {255, 0, 0},
    {0, 255, 0}, {0, 0, 255},  {255, 255, 255}, {0, 255, 255}, {255, 0, 255}, {255, 255, 0},
};

Led::Led(Module& module) : _module(module) {}

void Led::Initialize(ModuleType type)
{
    std::lock_guard<std::mutex> lock(_lock);
    std::memset(_colors, 0, sizeof _colors);
    // A mark is the group's own number, or 0xFF for nothing to send; 0 cannot mean empty because
    // it is a group.
    _dirty[0] = 0;
    _dirty[1] = 0xFF;
    _dirty[2] = 0xFF;
    _dirty[3] = 0xFF;
    if (type == ModuleType::D_Jog)
        _dirty[3] = 3;
    else if (type != ModuleType::C_TBar)
        _dirty[1] = 1;
}

void Led::Set(int index, uint8_t red, uint8_t green, uint8_t blue)
{
    if (index < 0 || index >= Count)
        return;
    std::lock_guard<std::mutex> lock(_lock);
    uint8_t* rgb = _colors + 3 * index;
    if (rgb[0] == red && rgb[1] == green && rgb[2] == blue)
        return;
    // MarkLocked expects the caller to hold _lock. SetDirty would lock it a second time on the
    // same thread, which std::mutex does not allow.
    MarkLocked(index, true);
    rgb[0] = red;
    rgb[1] = green;
    rgb[2] = blue;
}

void Led::Set(int index, Color color)
{
    const int value = static_cast<int>(color);
    if (value < 0 || value >= 12)
        return;
    Set(index, _colorTable[value][0], _colorTable[value][1], _colorTable[value][2]);
}

void Led::SetDirty(int index, bool dirty)
{
    std::lock_guard<std::mutex> lock(_lock);
    MarkLocked(index, dirty);
}

void Led::MarkLocked(int index, bool dirty)
{
    const int group = GroupOf(index);
    // Clearing drops the mark of the whole group, so changes to its other LEDs are no longer
    // pending either.
    _dirty[group] = dirty ? static_cast<uint8_t>(group) : 0xFF;
}

int Led::GetRgb(int index) const
{
    if (index < 0 || index >= Count)
        return 0;
    std::lock_guard<std::mutex> lock(_lock);
    const uint8_t* rgb = _colors + 3 * index;
    // Red is the low byte: DimGreen {0, 40, 0} gives 40 * 0x100 = 10240.
    return rgb[0] + rgb[1] * 0x100 + rgb[2] * 0x10000;
}

Led::Color Led::Get(int index) const
{
    if (index < 0 || index >= Count)
        return Color::Black;
    std::lock_guard<std::mutex> lock(_lock);
    const uint8_t* rgb = _colors + 3 * index;
    for (int c = 0; c < 12; ++c)
        if (std::memcmp(_colorTable[c], rgb, 3) == 0)
            return static_cast<Color>(c);
    return Color::Black;
}

void Led::Send(uint8_t group)
{
    if (group > 3)
        return;
    // Three header bytes and the colours of the largest group, 12 * 3 = 36 bytes.
    uint8_t request[3 + 36];
    const unsigned length = 3u * groupCount[group];
    request[0] = 0;
    request[1] = group;
    request[2] = static_cast<uint8_t>(length);
    {
        std::lock_guard<std::mutex> lock(_lock);
        std::memcpy(request + 3, _colors + 3 * groupFirst[group], length);
    }
    std::vector<uint8_t> reply;
    // Forever is the number of tries, so in practice this returns with an answer or when
    // Module::Ended reports that trying again is useless.
    _module.SendAndLogAck(request, 3 + length, reply, Forever, PauseUs);
}

void Led::SendModified()
{
    // The marks of all groups at once; a group marked again while they go out goes next time.
    uint8_t groups[sizeof _dirty];
    {
        std::lock_guard<std::mutex> lock(_lock);
        std::memcpy(groups, _dirty, sizeof groups);
        std::memset(_dirty, 0xFF, sizeof _dirty);
    }
    for (const uint8_t group : groups)
        if (group != 0xFF)
            Send(group);
}

void Led::SendAll()
{
    for (uint8_t group = 0; group < 4; ++group)
        Send(group);
    std::lock_guard<std::mutex> lock(_lock);
    std::memset(_dirty, 0xFF, sizeof _dirty);
}

const char* Led::GetSubCommandName(uint8_t subCommand)
{
    return subCommand < 4 ? names[subCommand] : "";
}

bool Led::Log(std::ostream& os, bool answer, const uint8_t* packet)
{
    if (packet[0] != 0)
        return false;
    if (answer) {
        os << "Led" << "::" << GetSubCommandName(packet[1]);
        return true;
    }
    os << "Led::Set" << GetSubCommandName(packet[1]);
    if (debug) {
        os << '\n';
        // The length byte counts bytes, not colours: 36 / 3 = 12 colours.
        Vorduc::Log::LogRgbArray(os, packet + 3, packet[2] / 3);
    }
    return true;
}

} // namespace Oru::DevireController::Vorduc
