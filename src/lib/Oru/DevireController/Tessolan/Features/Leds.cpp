// The protocol-backed LED feature: the group table per module type, index mapping and writes.
#include "Oru/DevireController/Tessolan/Features/Leds.h"

#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/Tessolan/Command/Commands.h"
#include "Oru/Wy/Core/Exception.h"

namespace Oru::DevireController::Tessolan::Features {

namespace {

using Oru::DevireController::Features::LedsFeature;

// A group's position in a table row, in ArraySizes and in _groups is also its sub-command, so all
// of them must keep the order Master, WorkingGroup1, WorkingGroup2, JogDial.
constexpr int GroupCount = 4;
// Array sizes of Master, WorkingGroup1, WorkingGroup2 and JogDial.
constexpr int ArraySizes[GroupCount] = {8, 12, 12, 1};

struct GroupCounts
{
    ModuleType type;
    int counts[GroupCount];
};

// LEDs in use per group and module type.
constexpr GroupCounts Table[] = {
    {ModuleType::A_10Buttons, {5, 10, 0, 0}}, {ModuleType::G_10ButtonsV2, {5, 10, 0, 0}},
    {ModuleType::B_7Buttons, {5, 7, 0, 0}},   {ModuleType::C_TBar, {5, 0, 0, 0}},
    {ModuleType::D_Jog, {0, 0, 0, 1}},        {ModuleType::E_10Buttons, {0, 10, 0, 0}},
    {ModuleType::F_4Buttons, {0, 10, 0, 0}},
};

// A type without groups has nothing to write.
bool IsGroupDirty(const std::vector<std::unique_ptr<LedsGroup>>& groups, uint8_t subCommand)
{
    // The size test comes first, so a Leds without groups reports clean instead of indexing an
    // empty vector.
    return groups.size() > subCommand && groups[subCommand]->GetLedsFeature().IsDirty();
}

constexpr Oru::DevireController::Features::ColorRgb Black()
{
    return {0, 0, 0};
}

} // namespace

Leds::Leds(const Oru::DevireController::Features::SystemPalette& palette, ModuleType type) : ILedsFeature(palette)
{
    // This uses up the one Init call for a type in the table; for any other type _groups stays
    // empty and a later Init is still accepted.
    Init(type);
}

void Leds::Init(ModuleType type)
{
    PRECONDITION(_groups.empty());
    for (const GroupCounts& row : Table) {
        if (row.type != type)
            continue;
        // Groups with a count of 0 are made too: only then does the vector index equal the
        // sub-command and does the size check in Group hold.
        for (int group = 0; group < GroupCount; ++group) {
            _groups.push_back(std::make_unique<LedsGroup>(GetPalette(), static_cast<uint8_t>(group),
                                                          row.counts[group], ArraySizes[group]));
        }
    }
    // Stored even when no row matched, so GetType can name a type while GetCount() returns 0.
    _type = type;
}

int Leds::GetCount(ModuleType type)
{
    return type == ModuleType::D_Jog ? 1 : Module::GetKeysCount(type);
}

int Leds::GetCount() const
{
    int count = 0;
    for (const auto& group : _groups)
        count += group->GetLedsFeature().GetCount();
    return count;
}

bool Leds::IsDirty() const
{
    // New groups start marked, even those without LEDs, so this is true after construction for a
    // type in the table until WriteModified has run.
    return IsMasterDirty() || IsWorkingGroup1Dirty() || IsWorkingGroup2Dirty() || IsJogDirty();
}

bool Leds::IsMasterDirty() const
{
    return IsGroupDirty(_groups, Command::Leds::Master);
}

bool Leds::IsWorkingGroup1Dirty() const
{
    return IsGroupDirty(_groups, Command::Leds::WorkingGroup1);
}

bool Leds::IsWorkingGroup2Dirty() const
{
    return IsGroupDirty(_groups, Command::Leds::WorkingGroup2);
}

bool Leds::IsJogDirty() const
{
    return IsGroupDirty(_groups, Command::Leds::JogDial);
}

LedsFeature* Leds::Locate(int led, int& index) const
{
    // A negative index would pass the comparison with the first group's count and reach that group
    // as it is.
    if (led < 0)
        return nullptr;
    // On type A, LED 7 is not below Master's 5, so 2 remain, which is below WorkingGroup1's 10:
    // index 2 there. On type E, Master's count of 0 is passed over and LED 0 is WorkingGroup1's
    // first.
    int rest = led;
    for (const auto& group : _groups) {
        LedsFeature& leds = group->GetLedsFeature();
        if (rest < leds.GetCount()) {
            index = rest;
            return &leds;
        }
        rest -= leds.GetCount();
    }
    return nullptr;
}

Leds::ColorRgb Leds::GetColor(int led) const
{
    int index = 0;
    const LedsFeature* leds = Locate(led, index);
    // A negative index gives black as well, since Locate returns null for it.
    return leds ? leds->GetColor(index) : Black();
}

Leds::ColorRgb Leds::GetAlternateColor(int led) const
{
    int index = 0;
    const LedsFeature* leds = Locate(led, index);
    return leds ? leds->GetAlternateColor(index) : Black();
}

void Leds::Set(int led, ColorRgb color, ColorRgb alternateColor)
{
    int index = 0;
    if (LedsFeature* leds = Locate(led, index))
        leds->Set(index, color, alternateColor);
}

void Leds::ShowAlternateColors(bool show)
{
    for (const auto& group : _groups)
        group->GetLedsFeature().ShowAlternateColors(show);
}

void Leds::WriteModified(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures)
{
    // Not gated by IsDirty, which leaves out a pending blink switch; each group decides for
    // itself. A failed write marks its group again from the check, so this object must outlive the
    // futures.
    for (const auto& group : _groups)
        group->Write(protocol, futures);
}

const LedsFeature& Leds::Group(uint8_t subCommand) const
{
    // Without groups this throws before the vector is indexed; subCommand must be 0 to 3.
    PRECONDITION(_groups.size() == GroupCount);
    return _groups[subCommand]->GetLedsFeature();
}

std::vector<Leds::ColorRgb> Leds::GetMasterColors() const
{
    return Group(Command::Leds::Master).GetColors();
}

std::vector<Leds::ColorRgb> Leds::GetWorkingGroup1Colors() const
{
    return Group(Command::Leds::WorkingGroup1).GetColors();
}

std::vector<Leds::ColorRgb> Leds::GetWorkingGroup2Colors() const
{
    // No row of the table uses this group, yet the vector still has its 12 entries.
    return Group(Command::Leds::WorkingGroup2).GetColors();
}

std::vector<Leds::ColorRgb> Leds::GetJogColors() const
{
    return Group(Command::Leds::JogDial).GetColors();
}

std::vector<Leds::ColorRgb> Leds::GetMasterAlternateColors() const
{
    return Group(Command::Leds::Master).GetAlternateColors();
}

std::vector<Leds::ColorRgb> Leds::GetWorkingGroup1AlternateColors() const
{
    return Group(Command::Leds::WorkingGroup1).GetAlternateColors();
}

std::vector<Leds::ColorRgb> Leds::GetWorkingGroup2AlternateColors() const
{
    return Group(Command::Leds::WorkingGroup2).GetAlternateColors();
}

std::vector<Leds::ColorRgb> Leds::GetJogAlternateColors() const
{
    return Group(Command::Leds::JogDial).GetAlternateColors();
}

int Leds::GetMasterColorsCount() const
{
    // The LEDs in use, not the length of the colour vectors: 5 on type A, where GetMasterColors
    // returns 8 entries.
    return Group(Command::Leds::Master).GetCount();
}

int Leds::GetWorkingGroup1ColorsCount() const
{
    return Group(Command::Leds::WorkingGroup1).GetCount();
}

int Leds::GetWorkingGroup2ColorsCount() const
{
    return Group(Command::Leds::WorkingGroup2).GetCount();
}

int Leds::GetJogColorsCount() const
{
    return Group(Command::Leds::JogDial).GetCount();
}

} // namespace Oru::DevireController::Tessolan::Features
