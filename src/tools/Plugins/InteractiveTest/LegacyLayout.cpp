// The tables of the "Legacy" icon layout.
#include "InteractiveTest/LegacyLayout.h"

namespace Oru::DevireController::Sample {

// Maps a module type to a table of icon numbers indexed by slot, one table serving both ten-button
// types. Icon numbers may repeat, as 40 does in the third table. Types without a table give null,
// which the reader must check for.
const Icon LegacyLayout::_moduleA[20] = {98, 58, 146, 48, 126, 60, 154, 50, 150, 62, 152, 52, 134, 64, 136, 54, 108, 66, 148, 56};
const Icon LegacyLayout::_moduleB[14] = {104, 130, 144, 72, 80, 86, 42, 124, 90, 100, 112, 140, 74, 96};
const Icon LegacyLayout::_moduleT[18] = {94, 132, 40, 40, 84, 46, 40, 40, 76, 82, 40, 40, 78, 110, 40, 40, 88, 156};

const Icon* LegacyLayout::GetIcons(ModuleType type) const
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
