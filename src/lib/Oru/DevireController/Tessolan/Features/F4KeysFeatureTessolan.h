// The key feature of the F module, whose key group leaves two slots without a key.
#pragma once

#include "Oru/DevireController/Tessolan/Features/Keys.h"

#include <cstddef>

namespace Oru::DevireController::Tessolan::Features {

// The F module's ten keys lie in the second key group (notification bytes 12
// to 23) at the slots 0 to 4 and 6 to 10; slots 5 and 11 carry no key.
// Slots 0 to 4 and 6 to 9 are the keys of the same number, and slot 10 is
// key 5, so that the tenth key position reaches the feature's ten keys.
class F4KeysFeatureTessolan : public Keys
{
    Q_OBJECT

public:
    // The slots of the key group without a key.
    static constexpr std::size_t nonexistingIndexes[] = {5, 11};
    // The slots of the key group that SetValues reads.
    static constexpr std::size_t SlotCount = 12;

    // Made for the module's type, which the module creates only for type F.
    explicit F4KeysFeatureTessolan(ModuleType type = ModuleType::F_4Buttons);
    ~F4KeysFeatureTessolan() override;

    // Applies the key states of `state`; a feature of another type than F is
    // a PreCondition failure, and no key changes.
    // Threads: main.
    void SetValues(Module& module, const ModuleStateTessolan& state);

    // The key a slot of the key group belongs to, -1 for a slot without one.
    // Threads: any.
    static int KeyOfSlot(std::size_t slot);
};

} // namespace Oru::DevireController::Tessolan::Features
