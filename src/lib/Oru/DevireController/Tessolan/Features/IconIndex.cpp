// The key-to-slot tables of the modules with a display.
#include "Oru/DevireController/Tessolan/Features/IconIndex.h"

#include "Oru/DevireController/Module.h"
#include "Oru/Wy/Core/Exception.h"

#include <cstddef>
#include <string>

namespace Oru::DevireController::Tessolan::Features {

namespace {
// A key's top icon lies on an even slot, its bottom icon's key on the odd one after it.
constexpr int moduleA[] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
constexpr int moduleB[] = {0, 2, 4, 6, 1, 3, 5};
constexpr int moduleT[] = {0, 2, 4, 6, 8};
// The types up to the lever module have a display.
constexpr int LastTypeWithDisplay = static_cast<int>(ModuleType::C_TBar);

// Named so, because the check's text is part of its message.
int GetKeysCount(ModuleType type)
{
    return Module::GetKeysCount(type);
}
} // namespace

int GetIconIndexForKey(ModuleType type, int key)
{
    PRECONDITION(key < GetKeysCount(type), std::string(ModuleTypeHelper::ToString(type)) + " " + std::to_string(key));
    if (key < 0 || static_cast<int>(type) > LastTypeWithDisplay)
        return -1;
    const auto k = static_cast<std::size_t>(key);
    switch (type) {
    case ModuleType::A_10Buttons:
    case ModuleType::G_10ButtonsV2:
        PRECONDITION(k < sizeof(moduleA)/sizeof(moduleA[0]));
        return moduleA[k];
    case ModuleType::B_7Buttons:
        PRECONDITION(k < sizeof(moduleB)/sizeof(moduleB[0]));
        return moduleB[k];
    default:
        PRECONDITION(k < sizeof(moduleT)/sizeof(moduleT[0]));
        return moduleT[k];
    }
}

} // namespace Oru::DevireController::Tessolan::Features
