// The showcase sample: an icon number stepped through the OLED icon slots and the colours walked across the LEDs, one slot and one LED per main-loop pass.
#pragma once

#include "Common/Application.h"

#include "Oru/DevireController/Features/SystemColor.h"

#include <atomic>
#include <cstdint>

namespace Oru::DevireController::Sample {

class OledsApplication : public Application
{
public:
    // The pause of each pass is 5000 µs, whatever the option "delay" says.
    OledsApplication(int argc, char** argv);

    // Marks `icon` (`_first` once it reaches `_last`), with the next number as
    // alternate, in `slot` of every OLED module of the controller that is not
    // marked disconnected; a module's other slots are cleared when `slot` is 0
    // or beyond its slots. Nothing when `icon` is the last number set.
    void SetIcon(unsigned short icon, unsigned short slot);
    // Marks `index` in `color` on every LED module of the controller, the
    // others dark when `index` is 0 or beyond a module's count; a negative
    // index marks all LEDs. Nothing when `color` is the last colour set.
    void SetColor(Features::SystemColor color, int index);

protected:
    // The options "first" and "last", then the framework's options.
    int Parse(int argc, char** argv) override;
    // Stops the program when no module with icon slots was seen.
    void Started() override;
    // The framework's pass, then, while a connected OLED module is left, one
    // icon step and one colour step.
    void Idle() override;
    // Takes modules with an OLED and LEDs, slots cleared and LEDs dark; any
    // key stops the program.
    // Threads: main during set-up, bus afterwards.
    bool OnConnected(const std::shared_ptr<Module>& module) override;

    uint16_t _first = 2;
    // Numbers from `_last` on are replaced by `_first`.
    uint16_t _last = 7;
    // The number of the last icon step.
    uint16_t _icon = 2;
    // The largest slot count of the OLEDs seen, also of modules refused for
    // want of LEDs; never decreases. Raised on the bus's thread for later
    // arrivals while the main loop reads it.
    std::atomic<uint16_t> _iconCount{0};
    uint16_t _iconIndex = 0;
    Features::SystemColor _color = Features::SystemColor::Black;
    // The largest LED count of the modules taken; never decreases. Raised as
    // `_iconCount` is.
    std::atomic<int> _ledCount{0};
    int _ledIndex = 0;
    bool _stopping = false;
};

} // namespace Oru::DevireController::Sample
