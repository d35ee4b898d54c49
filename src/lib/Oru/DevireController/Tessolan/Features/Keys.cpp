// Key states from the key groups of a status notification.
#include "Oru/DevireController/Tessolan/Features/Keys.h"

#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/Tessolan/ModuleStateTessolan.h"
#include "Oru/Wy/Core/Exception.h"

#include <algorithm>

namespace Oru::DevireController::Tessolan::Features {

namespace {
// Key slots of the record: slot 0 is notification byte 4, slot 8 byte 12.
constexpr int FirstGroupSlot = 0;
constexpr int SecondGroupSlot = 8;
// The first group carries the five master keys, the second up to twelve more.
constexpr int FirstGroupKeys = 5;
constexpr int SecondGroupKeys = 12;
} // namespace

Keys::Keys(ModuleType type) : KeysFeature(Module::GetKeysCount(type)), _type(type) {}

Keys::~Keys() = default;

void Keys::SetValues(Module& module, const ModuleStateTessolan& state)
{
    PRECONDITION(_type != ModuleType::F_4Buttons);
    const int count = GetCount();
    if (_type == ModuleType::E_10Buttons) {
        const int keys = std::min(count, SecondGroupKeys);
        for (int key = 0; key < keys; ++key)
            SetValue(module, key, state.GetKeyState(static_cast<std::size_t>(SecondGroupSlot + key)));
        return;
    }
    const int masters = std::min(count, FirstGroupKeys);
    for (int key = 0; key < masters; ++key)
        SetValue(module, key, state.GetKeyState(static_cast<std::size_t>(FirstGroupSlot + key)));
    const int last = std::min(count, FirstGroupKeys + SecondGroupKeys);
    for (int key = FirstGroupKeys; key < last; ++key)
        SetValue(module, key, state.GetKeyState(static_cast<std::size_t>(SecondGroupSlot + key - FirstGroupKeys)));
}

} // namespace Oru::DevireController::Tessolan::Features
