// Writing the debounce commands of the lever and jog modules.
#include "Oru/DevireController/Tessolan/Features/Hysteresis.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Communication/ICommunicationProtocol.h"
#include "Oru/DevireController/Tessolan/Command/Commands.h"
#include "Oru/DevireController/Tessolan/Command/Packets.h"
#include "Oru/Wy/Core/Exception.h"

#include <utility>

namespace Oru::DevireController::Tessolan::Features {

namespace {
constexpr int TimeoutMs = 100;
constexpr int Tries = 1;
} // namespace

Hysteresis::Hysteresis(ModuleType type) : _type(type) {}

void Hysteresis::Enable()
{
    // Held over the read, the base call and the count, so that neither Disable nor a write's check
    // can run between them.
    Oru::Wy::Core::MutexLock lock(_marksMutex);
    // Only a change from disabled to enabled counts as a new setting. A repeated Enable leaves the
    // count alone, so the check of a write under way can still clear its mark.
    const bool wasEnabled = _enabled.load();
    HysteresisFeature::Enable();
    if (!wasEnabled)
        ++_enableMarks;
}

void Hysteresis::SetDebounceParameters(int time, int span)
{
    // Unlike Enable, every call counts, even one that repeats the same values.
    Oru::Wy::Core::MutexLock lock(_marksMutex);
    HysteresisFeature::SetDebounceParameters(time, span);
    ++_parameterMarks;
}

void Hysteresis::Disable()
{
    Oru::Wy::Core::MutexLock lock(_marksMutex);
    _enabled.store(false);
}

void Hysteresis::WriteModified(Communication::ICommunicationProtocol& protocol,
                               std::vector<std::future<void>>& futures)
{
    if (_enableChanged.load()) {
        Command::Debounce::Target target = Command::Debounce::Lever;
        if (_type == ModuleType::C_TBar)
            target = Command::Debounce::Lever;
        else if (_type == ModuleType::D_Jog)
            target = Command::Debounce::Dial;
        else
            PRECONDITION(false&&"Should never get here");
        const Command::DebouncePacket request(target);
        // Taken before the command is handed over: an Enable that comes later raises the count
        // past this copy.
        uint64_t marks = 0;
        {
            Oru::Wy::Core::MutexLock lock(_marksMutex);
            marks = _enableMarks;
        }
        std::future<int> transaction =
            protocol.TransmitCommand(request.GetBytes(), request.GetSize(), nullptr, TimeoutMs, Tries);
        // Deferred, so the check runs only when someone waits for the future; if nobody does, the
        // mark stays set. It uses this object, which must therefore outlive the wait.
        futures.push_back(
            std::async(std::launch::deferred, [this, transaction = std::move(transaction), marks]() mutable {
                // A failed arming is not repeated until Enable marks it again.
                Communication::AwaitTransaction(transaction);
                // Locked only after the wait, so setters are not held up while the transaction
                // runs.
                Oru::Wy::Core::MutexLock lock(_marksMutex);
                // For example, sent at count 3: Disable and a new Enable during the write make it
                // 4, so the mark stays and the next pass sends the command again.
                if (_enableMarks == marks)
                    _enableChanged.store(false);
            }));
    }

    if (_parametersChanged.load()) {
        if (_type != ModuleType::C_TBar)
            PRECONDITION(false&&"Module types not handled");
        uint64_t marks = 0;
        int time = 0;
        int span = 0;
        {
            // The count and both values are read under one lock, since SetDebounceParameters could
            // otherwise slip in and pair an old time with a new span.
            Oru::Wy::Core::MutexLock lock(_marksMutex);
            marks = _parameterMarks;
            time = _debounceTime.load();
            span = _debounceSpan.load();
        }
        // The jog fields stay 0: only the lever module takes parameters.
        const Command::DebounceParametersPacket request(0, 0, static_cast<uint16_t>(time), static_cast<uint8_t>(span));
        // The write counts as acknowledged only when the result equals the full packet length.
        const int expected = static_cast<int>(request.GetSize());
        std::future<int> transaction =
            protocol.TransmitCommand(request.GetBytes(), request.GetSize(), nullptr, TimeoutMs, Tries);
        futures.push_back(std::async(
            std::launch::deferred, [this, transaction = std::move(transaction), marks, expected]() mutable {
                const int result = Communication::AwaitTransaction(transaction);
                Oru::Wy::Core::MutexLock lock(_marksMutex);
                // Storing true brings the mark back even if the check of another write has cleared
                // it meanwhile. NotSupported is taken as final, so a module that answers this way
                // is not asked on every pass.
                if (result != expected && result != Communication::CommunicationError::NotSupported)
                    _parametersChanged.store(true);
                else if (_parameterMarks == marks)
                    _parametersChanged.store(false);
            }));
    }
}

} // namespace Oru::DevireController::Tessolan::Features
