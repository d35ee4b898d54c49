// The key-state machine.
#include "Oru/DevireController/Features/KeysFeature.h"

#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/Features/FeaturesVisitor.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

namespace Oru::DevireController::Features {

namespace {
constexpr unsigned int HighestState = static_cast<unsigned int>(KeyState::JustReleased);

// A value above the known states is named as Unknown.
const char* NameOf(KeyState state)
{
    const auto value = static_cast<unsigned int>(state);
    return KeyStateHelper::GetString(value > HighestState ? 0 : value);
}
} // namespace

// The vector is built before the body's check runs, so a negative count is turned into 0 here;
// cast directly, -1 would ask for an enormous vector.
KeysFeature::KeysFeature(int count) : _states(static_cast<std::size_t>(count < 0 ? 0 : count))
{
    PRECONDITION(count >= 0);
    // Atomics cannot be copied, so the vector is created at its final size and each element is set
    // in place.
    for (auto& state : _states)
        state.store(KeyState::Unknown);
}

void KeysFeature::Accept(FeaturesVisitor& visitor)
{
    visitor.Visit(*this);
}

void KeysFeature::Accept(const ConstFeaturesVisitor& visitor) const
{
    visitor.Visit(*this);
}

void KeysFeature::SetState(Module& /*module*/, int key, KeyState state)
{
    std::atomic<KeyState>& stored = _states[static_cast<std::size_t>(key)];
    // Read once, so that every test below judges the report against the same earlier state.
    const KeyState old = stored.load();

    // The first report of a key that is up says nothing new.
    if (old == KeyState::Unknown && state == KeyState::Released) {
        stored.store(KeyState::Released);
        return;
    }
    // From JustPressed, Hold is the normal next step and is silent. From Unknown, a first Hold
    // stores JustPressed and emits pressed, and the second Hold takes the silent path.
    if (state == KeyState::Hold && old != KeyState::Hold) {
        if (old == KeyState::JustPressed) {
            stored.store(KeyState::Hold);
            return;
        }
        // A press whose JustPressed report was lost: announce the press now;
        // the next Hold report then moves the key to Hold silently.
        ORU_LOG_ERROR(Logger::GetInstance(), "Correcting Hold into JustPressed state since old=" << NameOf(old));
        stored.store(KeyState::JustPressed);
        emit pressed(KeyEventArgs{key, KeyState::JustPressed});
        return;
    }
    // Repeated reports end here, so a JustPressed received twice in a row emits pressed once.
    if (state == old)
        return;
    // A release whose JustReleased report was lost.
    if (state == KeyState::Released && old != KeyState::JustReleased) {
        // From Hold, a Released report is stored as JustReleased and announced; the next Released
        // report then finds JustReleased and moves the key to Released without a second signal.
        stored.store(KeyState::JustReleased);
        emit released(KeyEventArgs{key, KeyState::JustReleased});
        return;
    }

    stored.store(state);
    switch (state) {
    case KeyState::JustPressed:
        emit pressed(KeyEventArgs{key, KeyState::JustPressed});
        break;
    case KeyState::JustReleased:
        emit released(KeyEventArgs{key, KeyState::JustReleased});
        break;
    // Reached only from JustReleased, whose storing already emitted released, so there is nothing
    // left to announce.
    case KeyState::Released:
        break;
    default:
        ORU_LOG_ERROR(Logger::GetInstance(), "Unknown state received: " << static_cast<unsigned int>(state));
        break;
    }
}

void KeysFeature::SetValue(Module& module, int key, uint8_t value)
{
    // The byte is not range-checked here: a 7 differing from the stored state reaches the default
    // branch of SetState and is logged as unknown.
    SetState(module, key, static_cast<KeyState>(value));
}

std::vector<KeyState> KeysFeature::GetStates() const
{
    // Each state is loaded separately, so the copy can hold one key from before an update and
    // another from after it.
    std::vector<KeyState> states;
    states.reserve(_states.size());
    for (const auto& state : _states)
        states.push_back(state.load());
    return states;
}

std::string KeysFeature::GetStatesAsString() const
{
    std::string letters;
    letters.reserve(_states.size());
    // Released is a space, so keys that are Released, Hold and Unknown give " H?"; trimming the
    // text would lose keys.
    for (const auto& state : _states)
        letters.push_back(KeyStateHelper::ToLetter(state.load()));
    return letters;
}

} // namespace Oru::DevireController::Features
