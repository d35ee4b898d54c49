// The tables of the "Legacy" icon layout.
#include "IconButtons/LegacyLayout.h"

namespace Oru::DevireController::Sample {

// Maps a module type to one of three constant id tables, two types sharing the first; the ids are
// all even, so they name icons in their normal state.
const Icon LegacyLayout::_moduleA[20] = {156, 116, 204, 106, 184, 118, 212, 108, 208, 120, 210, 110, 192, 122, 194, 112, 166, 124, 206, 114};
const Icon LegacyLayout::_moduleB[14] = {162, 188, 202, 130, 138, 144, 102, 182, 148, 158, 170, 198, 132, 154};
// 100 is BlankIcon: two blanks follow each pair of icons except the last.
const Icon LegacyLayout::_moduleT[18] = {152, 190, 100, 100, 142, 104, 100, 100, 134, 140, 100, 100, 136, 168, 100, 100, 146, 214};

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
        // The returned pointer carries no length, so null is the one sign of a missing table.
        return nullptr;
    }
}

} // namespace Oru::DevireController::Sample
