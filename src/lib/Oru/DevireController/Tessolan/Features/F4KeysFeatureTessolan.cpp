// Key states of the F module from its key group.
#include "Oru/DevireController/Tessolan/Features/F4KeysFeatureTessolan.h"

#include "Oru/DevireController/Tessolan/ModuleStateTessolan.h"
#include "Oru/Wy/Core/Exception.h"

#include <algorithm>
#include <iterator>

namespace Oru::DevireController::Tessolan::Features {

namespace {
// Slot 0 of the key group is notification byte 12.
constexpr std::size_t GroupSlot = 8;
// The slot that stands for key 5, whose own slot carries nothing.
constexpr std::size_t TenthKeySlot = 10;
constexpr int TenthKey = 5;
} // namespace

F4KeysFeatureTessolan::F4KeysFeatureTessolan(ModuleType type) : Keys(type) {}

F4KeysFeatureTessolan::~F4KeysFeatureTessolan() = default;

int F4KeysFeatureTessolan::KeyOfSlot(std::size_t slot)
{
    if (slot >= SlotCount ||
        std::find(std::begin(nonexistingIndexes), std::end(nonexistingIndexes), slot) != std::end(nonexistingIndexes))
        return -1;
    if (slot == TenthKeySlot)
        return TenthKey;
    return static_cast<int>(slot);
}

void F4KeysFeatureTessolan::SetValues(Module& module, const ModuleStateTessolan& state)
{
    PRECONDITION(_type == ModuleType::F_4Buttons);
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        const int key = KeyOfSlot(slot);
        if (key >= 0 && key < GetCount())
            SetValue(module, key, state.GetKeyState(GroupSlot + slot));
    }
}

} // namespace Oru::DevireController::Tessolan::Features
