// The LED feature of protocol-backed modules: one list indexed like the keys over the module's LED groups.
#pragma once

#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/DevireController/Tessolan/Features/LedsGroup.h"

#include <memory>
#include <vector>

namespace Oru::DevireController::Tessolan::Features {

// LED i is found by walking the groups in the order Master, WorkingGroup1,
// WorkingGroup2, JogDial: on a type A module LEDs 0 to 4 are Master's and 5
// to 14 WorkingGroup1's. Each group is written with its own LED command.
// The groups are made once and never change, so walking them needs no lock;
// their marks and colours are guarded by the groups' LED features.
class Leds : public Oru::DevireController::Features::ILedsFeature
{
    Q_OBJECT

public:
    using ColorRgb = Oru::DevireController::Features::ColorRgb;

    Leds(const Oru::DevireController::Features::SystemPalette& palette, ModuleType type);

    // Makes the groups of `type` (none for a type outside the table) and
    // stores the type. The groups are made once: a second call throws PreCondition.
    // Threads: main, bus.
    void Init(ModuleType type);

    // 1 for the jog module, otherwise the type's key count.
    // Threads: any.
    static int GetCount(ModuleType type);

    // Threads: any.
    ModuleType GetType() const { return _type; }
    // The LEDs in use of all groups.
    // Threads: any.
    int GetCount() const override;
    // Whether a group's colours changed; a pending blink switch does not count.
    // Threads: any.
    bool IsDirty() const override;
    // Threads: any.
    bool IsMasterDirty() const;
    // Threads: any.
    bool IsWorkingGroup1Dirty() const;
    // Threads: any.
    bool IsWorkingGroup2Dirty() const;
    // Threads: any.
    bool IsJogDirty() const;
    // 000000 for an index at or beyond the LEDs in use.
    // Threads: any.
    ColorRgb GetColor(int led) const override;
    // Threads: any.
    ColorRgb GetAlternateColor(int led) const override;
    // Sets the LED in its group, whose mark is set only by a change; an index
    // at or beyond the LEDs in use is ignored.
    // Threads: main, web.
    void Set(int led, ColorRgb color, ColorRgb alternateColor) override;
    // Threads: main.
    void ShowAlternateColors(bool show) override;
    // Writes each group that needs it, Master first.
    // Threads: main.
    void WriteModified(Communication::ICommunicationProtocol& protocol,
                       std::vector<std::future<void>>& futures) override;

    // Per group, for printers and tools; every one requires the four groups
    // (PreCondition). The colour vectors hold every entry of the group's array.
    // Threads: any.
    std::vector<ColorRgb> GetMasterColors() const;
    // Threads: any.
    std::vector<ColorRgb> GetWorkingGroup1Colors() const;
    // Threads: any.
    std::vector<ColorRgb> GetWorkingGroup2Colors() const;
    // Threads: any.
    std::vector<ColorRgb> GetJogColors() const;
    // Threads: any.
    std::vector<ColorRgb> GetMasterAlternateColors() const;
    // Threads: any.
    std::vector<ColorRgb> GetWorkingGroup1AlternateColors() const;
    // Threads: any.
    std::vector<ColorRgb> GetWorkingGroup2AlternateColors() const;
    // Threads: any.
    std::vector<ColorRgb> GetJogAlternateColors() const;
    // Threads: any.
    int GetMasterColorsCount() const;
    // Threads: any.
    int GetWorkingGroup1ColorsCount() const;
    // Threads: any.
    int GetWorkingGroup2ColorsCount() const;
    // Threads: any.
    int GetJogColorsCount() const;

private:
    // The group of a sub-command (0 Master ... 3 JogDial), checking that all four exist.
    const Oru::DevireController::Features::LedsFeature& Group(uint8_t subCommand) const;
    // The group's feature holding `led` and the index within it; null beyond the LEDs in use.
    Oru::DevireController::Features::LedsFeature* Locate(int led, int& index) const;

    ModuleType _type = ModuleType::None;
    std::vector<std::unique_ptr<LedsGroup>> _groups;
};

} // namespace Oru::DevireController::Tessolan::Features
