// The module's OLED: full screen, T-bar level bar, icons and clear.
#pragma once

#include <atomic>
#include <cstdint>
#include <ostream>

namespace Oru::DevireController::Vorduc {

class Module;

// The reader thread sends while the main thread changes the content: every
// flag change is one atomic operation; a value is written before its flag is
// set and read after it is cleared.
class Oled
{
public:
    static constexpr uint32_t ScreenModified = 0x0001;
    static constexpr uint32_t BarModified = 0x0010;
    static constexpr uint32_t IconsModified = 0x0020;
    static constexpr uint32_t ClearModified = 0x0080;
    static constexpr uint32_t ScreenMode = 0x8000;
    static constexpr int Slots = 20;

    explicit Oled(Module& module);

    int GetActualCount() const;
    void SetIcon(int slot, uint16_t icon);
    // The icon of a slot, 0 outside the slots.
    uint16_t GetIcon(int slot) const;
    void SetScreen(uint8_t screen);
    void SetBarValue(uint8_t value);
    void SendClear(uint8_t value);
    void SendModifiedBar();
    void SendModifiedIcons();
    void SendModifiedScreen();
    void SendModified();
    void ForceClear(uint8_t screen);
    // Makes the clear request the only change the next update sends.
    void RequestClear();
    uint32_t GetModified() const { return _modified.load(); }

    static const char* GetSubCommandName(uint8_t subCommand);
    static bool Log(std::ostream& os, bool answer, const uint8_t* packet);

private:
    void SendRequest(const uint8_t* data, unsigned size);

    Module& _module;
    std::atomic<uint8_t> _fullScreen{0};
    std::atomic<uint8_t> _bar{0};
    std::atomic<uint16_t> _icons[Slots];
    std::atomic<uint32_t> _modified{ClearModified | IconsModified};
};

} // namespace Oru::DevireController::Vorduc
