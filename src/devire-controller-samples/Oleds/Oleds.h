// The oleds sample: an icon number stepped through the OLED icon slots of the modules, one slot per main-loop pass.
#pragma once

#include "Common/Application.h"

#include <atomic>
#include <cstdint>

namespace Oru::DevireController::Sample {

class OledsApplication : public Application
{
public:
    OledsApplication(int argc, char** argv);

    // Marks `icon` (`_first` once it reaches `_last`), with the next number as
    // alternate, in `slot` of every OLED module of the controller, also of
    // modules marked disconnected; a module's other slots are cleared when
    // `slot` is 0 or beyond its slots. Nothing when `icon` is the last number set.
    void SetIcon(unsigned short icon, unsigned short slot);

protected:
    // The options "first" and "last"; no framework options. Always 0.
    int Parse(int argc, char** argv) override;
    // Stops the program when no module with icon slots was seen.
    void Started() override;
    // The framework's pass, then one icon step.
    void Idle() override;
    // Takes modules with an OLED, all slots cleared; any key stops the program.
    // Threads: main during set-up, bus afterwards.
    bool OnConnected(const std::shared_ptr<Module>& module) override;

    uint16_t _first = 2;
    // Numbers from `_last` on are replaced by `_first`.
    uint16_t _last = 7;
    // The number of the last icon step.
    uint16_t _icon = 2;
    // The largest slot count of the OLEDs seen; never decreases. Raised on
    // the bus's thread for later arrivals while the main loop reads it.
    std::atomic<uint16_t> _iconCount{0};
    uint16_t _iconIndex = 0;
    bool _stopping = false;
};

} // namespace Oru::DevireController::Sample
