// The tables of the "Another" icon layout.
#include "IconButtons/AnotherLayout.h"

namespace Oru::DevireController::Sample {

// Two entries per key, 20 for ten keys. GetIcons returns a bare pointer, so a changed length must
// agree with the counts that IconLayout gives for the type.
const Icon AnotherLayout::_moduleA[20] = {204, 106, 156, 116, 212, 108, 184, 118, 210, 110, 208, 120, 194, 112, 192, 122, 206, 114, 166, 124};
const Icon AnotherLayout::_moduleB[14] = {162, 130, 202, 188, 148, 144, 102, 182, 138, 158, 170, 198, 132, 154};
const Icon AnotherLayout::_moduleT[18] = {142, 104, 100, 100, 152, 190, 100, 100, 134, 140, 100, 100, 136, 168, 100, 100, 146, 214};

const Icon* AnotherLayout::GetIcons(ModuleType type) const
{
    switch (type) {
    case ModuleType::A_10Buttons:
    case ModuleType::G_10ButtonsV2:
        return _moduleA;
    case ModuleType::B_7Buttons:
        return _moduleB;
    case ModuleType::C_TBar:
        return _moduleT;
    // Null tells ButtonsApplication::ApplyLayout to write icon 0 to every slot.
    default:
        return nullptr;
    }
}

} // namespace Oru::DevireController::Sample
