// The tables of the "Keys" icon layout.
#include "InteractiveTest/KeysLayout.h"

namespace Oru::DevireController::Sample {

// Maps a module type to a table of icon numbers indexed by slot. Both ten-button types share one
// table, and other types without a table give null. The pointer carries no length, so the reader
// must know the type's slot count: 20, 14 or 18.
const Icon KeysLayout::_moduleA[20] = {30, 28, 10, 8, 34, 32, 14, 12, 38, 36, 18, 16, 42, 40, 22, 20, 46, 44, 26, 24};
const Icon KeysLayout::_moduleB[14] = {50, 48, 66, 64, 54, 52, 70, 68, 58, 56, 74, 72, 62, 60};
const Icon KeysLayout::_moduleT[18] = {78, 76, 0, 0, 82, 80, 0, 0, 86, 84, 0, 0, 90, 88, 0, 0, 94, 92};

const Icon* KeysLayout::GetIcons(ModuleType type) const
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
