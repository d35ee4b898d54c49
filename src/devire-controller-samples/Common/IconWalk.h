// The icon walk of the OLED samples: the icon range options, one icon marked in one slot of every OLED module of the controller, and the step to the next slot.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <atomic>

#include <cstdint>

namespace Oru::DevireController {
class IController;
class Module;
namespace Features {
class OledFeature;
} // namespace Features
} // namespace Oru::DevireController

namespace Oru::DevireController::Sample {

// Reads "first" and "last" from the arguments after the program name: one
// leading '-' or '/' dropped, compared without regard to case, the number
// after ':' or '=' in the same argument (after "first" or "last"), else the
// next argument, which is then consumed; numbers are decimal and kept in 16
// bits, and one outside 16 bits is refused with "Invalid option " and the
// option as typed (the result is then 1, else 0). Other arguments are
// skipped. With any argument at all `icon` becomes `last`, so that the first
// step shows `first`; fewer than two arguments change nothing.
int ParseIconRange(int argc, char** argv, uint16_t& first, uint16_t& last, uint16_t& icon);

// The icon numbers of a walk run from `first` up to but not including `last`;
// `current` is the number shown last.
//
// Marks `icon` (a number at or beyond `last` becomes `first`) with
// the next number as alternate in `slot` of every module of `controller` that
// has an OLED, whether the program took it or not; a module whose OLED has
// no such slot, or every module when `slot` is 0, first has all its slots
// cleared. `skipDisconnected` leaves modules marked disconnected alone.
// Nothing, not even the Info line "SetIcon(slot,icon)", when `icon` equals
// `current`; otherwise `current` becomes the number marked.
// Threads: main.
void SetWalkIcon(IController& controller, Oru::Wy::Core::ILogger* logger, uint16_t first, uint16_t last,
                 uint16_t& current, uint16_t icon, uint16_t slot, bool skipDisconnected);

// One step of the walk: the number after `current` (`first` past `last`)
// into `slot`, then `slot` moves on, back to 0 once it reaches `count`, also
// when nothing changed.
// Threads: main.
void StepWalkIcon(IController& controller, Oru::Wy::Core::ILogger* logger, uint16_t first, uint16_t last,
                  uint16_t& current, uint16_t& slot, uint16_t count, bool skipDisconnected);

// Every slot of `oled` to icon 0 with alternate 0.
void ClearIcons(Features::OledFeature& oled);

// Takes the OLED of `module` into the walk: without one, the Info line
// "<name> without oled." and false; else `iconCount` raised to its slot count,
// the Info line "<name> <count> icons.", every slot cleared, and true.
// Threads: main, dispatcher.
bool TakeOled(Module& module, Oru::Wy::Core::ILogger* logger, std::atomic<uint16_t>& iconCount);

} // namespace Oru::DevireController::Sample
