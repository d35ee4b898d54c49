// Key presses, the lever ramp in fixed point and the jog turns on the features of the first module of a type.
#include "Oru/DevireController/TestDriver/tools/CommandManager/StateManager.h"

#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"
#include "Oru/DevireController/TestDriver/Operations/IModules.h"
#include "Oru/DevireController/TestDriver/TestDriverException.h"
#include "Oru/DevireController/TestDriver/tools/CommandManager/CommandPause.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <algorithm>

namespace Oru::DevireController {

using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::KeyState;

namespace {
// Lever positions are ramped with six fractional bits.
constexpr int FractionBits = 6;
// The value 1.0 in this fixed-point form, 64. Multiplying by it converts a lever value and
// shifting right by FractionBits converts back: 255 becomes 16320, and 326 becomes 5.
constexpr int One = 1 << FractionBits;
} // namespace

// Stores references only. The executing flag is read here and never written; the owner clears it
// to end a ramp or a turn, and the pause ends the sleeps when the owner stops.
StateManager::StateManager(const std::atomic<bool>& executing, IModules& modules, ILogger* logger,
                           CommandPause& pause)
    : _executing(executing), _modules(modules), _logger(logger), _pause(pause)
{
}

// Changes nothing: it returns for the listed types and throws for others, so OnJustPressed rejects
// an unknown type before it looks for a module.
void StateManager::SelectState(ModuleType type)
{
    switch (type) {
    case ModuleType::A_10Buttons:
    case ModuleType::G_10ButtonsV2:
    case ModuleType::B_7Buttons:
    case ModuleType::C_TBar:
    case ModuleType::D_Jog:
    case ModuleType::E_10Buttons:
    case ModuleType::F_4Buttons:
        return;
    default:
        throw TestDriverException(ORU_SOURCE_INFO, "TestDriver: unknown module type detected!");
    }
}

// The result may be null when no such module is found, so each caller tests it before use. The
// shared handle keeps the module alive while the command works on it.
std::shared_ptr<Module> StateManager::GetModuleWithStateReady(ModuleType type)
{
    return _modules.FindModule(type, AnyPosition);
}

void StateManager::OnJustPressed(const std::string& name, int key, std::chrono::milliseconds duration,
                                 ModuleType type)
{
    SelectState(type);
    // With several modules of one type the first one is pressed.
    const std::shared_ptr<Module> module = GetModuleWithStateReady(type);
    // The button's module may have gone since it was looked up.
    PRECONDITION(module, std::string("no connected module of type ") + ModuleTypeHelper::ToString(type));
    // Checked before Get, which is to be called only for a feature the module has.
    PRECONDITION(module->Has<KeysFeature>());
    KeysFeature& keys = module->Get<KeysFeature>();
    ORU_LOG_TRACE(_logger, "TestDriver: PressKey: " << name << " index: " << key);
    // The signal is emitted on the command thread, so directly connected slots run there and delay
    // the start of the hold.
    emit keys.pressed(KeyEventArgs{key, KeyState::JustPressed});
    // Only a stop of the command manager ends the hold early.
    _pause.Sleep(duration);
    ORU_LOG_TRACE(_logger, "TestDriver: ReleaseKey: " << name);
    // Emitted whether the hold ran its full time or a stop cut it short, so that a pressed key is
    // not left down. It goes to the same module, which the local handle has kept alive.
    emit keys.released(KeyEventArgs{key, KeyState::JustReleased});
}

int StateManager::Lever(int target, std::chrono::milliseconds duration)
{
    const std::shared_ptr<Module> module = GetModuleWithStateReady(ModuleType::C_TBar);
    if (!module)
        return 0;
    auto& lever = module->Get<Tessolan::Features::Lever>();
    target = std::clamp(target, 0, 255);
    const int current = lever.GetValue();
    if (current == target)
        return current;

    // The jog dial, if there is one, is set to 0 before the lever moves, with its requested brake
    // kept. A lever already on its target returns earlier and leaves the dial alone.
    if (const std::shared_ptr<Module> jog = GetModuleWithStateReady(ModuleType::D_Jog)) {
        auto& dial = jog->Get<Tessolan::Features::Dial>();
        dial.SetValue(0, dial.GetRequestedBrake());
    }

    const std::chrono::milliseconds period(lever.GetNotificationPeriod());
    // The test for 0 prevents a division by zero. A duration shorter than one period, such as 1 ms
    // with a period of 20 ms, gives 0 iterations, and the lever goes straight to the target.
    const long long iterations = period.count() == 0 ? 0 : duration.count() / period.count();
    if (iterations > 0) {
        long long position = static_cast<long long>(current) * One;
        const long long goal = static_cast<long long>(target) * One;
        const long long difference = goal - position;
        // From 0 to 255 in 50 iterations the difference is 16320 and the increment 326; the last
        // step reaches 16300, shown as 254, and the final SetValue makes it 255. A difference
        // smaller than the iterations would divide to 0, so it is taken in one step: 0 to 1 in 100
        // iterations moves by 64 at once. Rounding towards zero keeps the ramp from passing the
        // goal.
        const long long increment =
            (difference < 0 ? -difference : difference) < iterations ? difference : difference / iterations;
        ORU_LOG_TRACE(_logger, "Lever " << module->GetHandle() << ' ' << module->GetShortName() << " from " << current
                                        << " to " << target << " in " << duration.count() << "ms, " << iterations
                                        << " iterations, increment = " << static_cast<double>(increment) / One);
        for (long long i = 0; i < iterations; ++i) {
            // Ends the ramp once the goal is reached, without sleeping through the remaining
            // iterations, or when the current command is stopped.
            if (position == goal || !_executing.load())
                break;
            position += increment;
            lever.SetValue(*module, 0, static_cast<int>(position >> FractionBits));
            if (!_pause.Sleep(period))
                break;
        }
    }
    // Ends exactly on the target, also after an early stop.
    lever.SetValue(*module, 0, target);
    return lever.GetValue();
}

int8_t StateManager::JogTicks(int speed)
{
    // Converts degrees to ticks of 5 degrees each, dropping whole turns and fractions: 90 gives
    // 18, 450 also 18, -90 gives -18, and 4 gives 0. The remainder lies within 359 either way, so
    // the result stays within 71 and fits int8_t.
    return static_cast<int8_t>(static_cast<float>(speed % 360) * 72.0f / 360.0f);
}

int StateManager::Jog(std::chrono::milliseconds duration, int speed)
{
    if (speed == 0)
        return 0;
    const std::shared_ptr<Module> module = GetModuleWithStateReady(ModuleType::D_Jog);
    if (!module)
        return 0;
    const int8_t ticks = JogTicks(speed);
    auto& dial = module->Get<Tessolan::Features::Dial>();
    const std::chrono::milliseconds interval(dial.GetNotificationPeriod());
    ORU_LOG_TRACE(_logger, "Jog " << module->GetHandle() << ' ' << module->GetShortName() << ' ' << speed
                                  << "\u00b0 = " << static_cast<int>(ticks) << "/72 during " << duration.count()
                                  << "ms, every " << interval.count());
    // The steady clock: a change of the system time neither ends nor lengthens the turn.
    const auto end = std::chrono::steady_clock::now() + duration;
    int total = 0;
    while (true) {
        total += ticks;
        ORU_LOG_TRACE(_logger, "Jog " << module->GetHandle() << ' ' << module->GetShortName() << ' '
                                      << static_cast<int>(ticks));
        // The dial turns before the first sleep and the end is tested after it, so even a duration
        // of 0 gives one turn. Each pass sends the same ticks: a speed of 90 adds 18 to the total
        // every interval.
        dial.SetValue(ticks, dial.GetRequestedBrake());
        if (!_pause.Sleep(interval))
            break;
        if (std::chrono::steady_clock::now() >= end || !_executing.load())
            break;
    }
    return total;
}

} // namespace Oru::DevireController
