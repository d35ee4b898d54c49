// The key feature of protocol-backed modules: key states taken from the key groups of a status notification.
#pragma once

#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/ModuleType.h"

namespace Oru::DevireController::Tessolan {
struct ModuleStateTessolan;
}

namespace Oru::DevireController::Tessolan::Features {

// Holds Module::GetKeysCount(type) keys. Every state goes through
// KeysFeature::SetState, so the key-state machine raises the signals on the
// calling thread (the one that applies input events).
class Keys : public Oru::DevireController::Features::KeysFeature
{
    Q_OBJECT

public:
    // A type outside the type table throws DevireControllerException.
    explicit Keys(ModuleType type);
    ~Keys() override;

    // Threads: any.
    ModuleType GetType() const { return _type; }

    // Applies the key states of `state`: type E reads the second key group
    // only, the other types the first five keys from the first group and the
    // rest from the second. Type F has its own layout (F4KeysFeatureTessolan):
    // PreCondition here.
    // Threads: main.
    void SetValues(Module& module, const ModuleStateTessolan& state);

protected:
    const ModuleType _type;
};

} // namespace Oru::DevireController::Tessolan::Features
