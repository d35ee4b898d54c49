// The key feature of a module: one state per key, the key-state machine and the press and release signals.
#pragma once

#include "Oru/DevireController/Features/Feature.h"
#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/DevireController/Features/KeyState.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Oru::DevireController {
class Module;
}

namespace Oru::DevireController::Features {

// SetState runs on the thread that applies input events and emits the
// signals there; the test driver emits them from its own thread. Web-service
// threads read the states meanwhile: each state is an atomic byte, so a
// reader sees a key either before or after an update.
class KeysFeature : public Feature
{
    Q_OBJECT

public:
    // `count` keys, all Unknown; the count never changes. A negative count is
    // a PreCondition failure.
    explicit KeysFeature(int count);

    // Threads: main, web.
    void Accept(FeaturesVisitor& visitor) override;
    // Threads: main, web.
    void Accept(const ConstFeaturesVisitor& visitor) const override;

    // Applies one reported state of `key` (0 to GetCount() - 1, which the
    // callers guarantee). The new state is stored before a signal is emitted,
    // so a handler reads it. `module` owns the feature; the base ignores it.
    // Threads: main, command.
    void SetState(Module& module, int key, KeyState state);
    // SetState with the byte taken as a state.
    // Threads: main, command.
    void SetValue(Module& module, int key, uint8_t value);

    // Threads: any.
    int GetCount() const { return static_cast<int>(_states.size()); }
    // A copy of every key's state, in key order.
    // Threads: any.
    std::vector<KeyState> GetStates() const;
    // One letter per key in key order (KeyStateHelper::ToLetter); empty without keys.
    // Threads: any.
    std::string GetStatesAsString() const;

signals:
    // Threads: main, command.
    void pressed(const KeyEventArgs& args);
    // Threads: main, command.
    void released(const KeyEventArgs& args);

private:
    // Atomic per key: input applies on the main or command thread while web threads read.
    std::vector<std::atomic<KeyState>> _states;
};

} // namespace Oru::DevireController::Features
