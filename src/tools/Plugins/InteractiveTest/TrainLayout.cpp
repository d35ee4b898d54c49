// The tables of the "Train" icon layout.
#include "InteractiveTest/TrainLayout.h"

namespace Oru::DevireController::Sample {

// Maps a module type to a table of icon numbers indexed by slot, with one table for both
// ten-button types and null for types without any. A new type needs a case in the switch as well
// as a table covering all its slots.
const Icon TrainLayout::_moduleA[20] = {208, 198, 146, 49, 210, 200, 90, 50, 134, 194, 160, 52, 126, 192, 206, 54, 180, 196, 148, 106};
const Icon TrainLayout::_moduleB[14] = {166, 130, 144, 72, 202, 162, 164, 125, 80, 86, 112, 141, 74, 96};
const Icon TrainLayout::_moduleT[18] = {204, 132, 0, 0, 84, 46, 0, 0, 76, 82, 0, 0, 78, 110, 0, 0, 88, 156};

const Icon* TrainLayout::GetIcons(ModuleType type) const
{
    switch (type) {
    case ModuleType::A_10Buttons:
    case ModuleType::G_10ButtonsV2:
        return _moduleA;
    case ModuleType::B_7Buttons:
        return _moduleB;
    case ModuleType::C_TBar:
        return _moduleT;
    default:
        return nullptr;
    }
}

} // namespace Oru::DevireController::Sample
