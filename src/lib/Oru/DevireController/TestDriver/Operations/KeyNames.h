// The names of keys and module kinds, derived from a module's key count, and their parsing.
#pragma once

#include <string>
#include <string_view>

namespace Oru::DevireController {
class Module;
struct Button;
namespace Features {
class ButtonsFeature;
class ILedsFeature;
class KeysFeature;
} // namespace Features
} // namespace Oru::DevireController

// None of these keeps state. Threads: any.

// The special-keys module (types E and F) has 10 keys.
bool IsSpecial(int keyCount);
bool IsF5W7(const Oru::DevireController::Features::KeysFeature& keys);
// "Jog", "Lever-5x1", "SpecialKeys", "F5-W7", "F5-2x5" or "Unknown".
std::string GetModuleNameWithKeys(int keyCount);
std::string GetName(const Oru::DevireController::Features::KeysFeature& keys);
// "Jog" for a dial, the module's own name without keys, "Lever-5x1" or
// "Lever" for a lever, otherwise the name of its key count.
std::string GetName(const Oru::DevireController::Module& module);
// "Shift", "Clear" and their numbered names "S2", "S9"; letter case matters.
bool IsModifier(std::string_view name);
// Menu, Shift, S3 to S8, Clear, Enter with 10 keys, otherwise "Unknown <index>";
// PreCondition for an index not below the count.
std::string GetSpecialKeyName(int count, int index);
std::string GetSpecialKeyName(const Oru::DevireController::Features::KeysFeature& keys, int index);
// "Jog" for no keys (index 0 only); PreCondition for an index not below the count.
std::string GetKeyName(int count, int index);
std::string GetKeyName(const Oru::DevireController::Features::ILedsFeature& leds, int index);
std::string GetKeyName(const Oru::DevireController::Features::KeysFeature& keys, int index);
std::string GetKeyName(const Oru::DevireController::Features::ButtonsFeature& buttons, int index);
// "Jog" on a dial module, L<index + 1> on a lever module, else the name of
// the module's keys; PreCondition on a module without keys.
std::string GetKeyName(const Oru::DevireController::Module& module, int index);
// "Shift+" and the key for a top icon slot, the key alone for a bottom one;
// "Unknown" without a module.
std::string GetKeyName(const Oru::DevireController::Button& button);
// On the special-keys module only (else PreCondition): the four names in
// their given or upper-case spelling, or S and a number from 1 to 10. An S
// followed by no number throws ToInt's PreCondition. -1 for anything else.
int FindSpecialKey(const Oru::DevireController::Features::KeysFeature& keys, std::string_view name);
// The index whose name is exactly `name`, or -1.
int FindKey(const Oru::DevireController::Features::KeysFeature& keys, std::string_view name);
