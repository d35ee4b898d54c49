// The module bus without hardware: announces simulated modules and sets their input values directly.
#pragma once

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Fakes/FakeCommunication.h"
#include "Oru/DevireController/Features/KeyState.h"
#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/DevireController/Tessolan/ModuleInfoTessolan.h"
#include "Oru/Wy/Core/System/Mutex.h"
#include "Oru/Wy/Core/Version.h"

#include <atomic>

namespace Oru::DevireController {
class Module;
}

namespace Oru::DevireController::Fakes {

// The arrival function runs on the thread that offers a module, and modules
// may be offered from several threads at once.
class FakeBus : public Communication::IBus
{
public:
    // `wait` is handed to every communication (see FakeCommunication).
    explicit FakeBus(FakeCommunication::WaitFunction wait = {});

    // Threads: main.
    void SetCallback(ArrivalFunction arrival, RemovalFunction removal) override;
    // Offers the legacy panel's five modules; 0.
    // Threads: main.
    int Initialize() override;
    // With `announce` the five modules are offered anew.
    // Threads: main.
    void Enumerate(bool announce) override;
    // Threads: main.
    void Finalize() override;

    // Offers every legacy panel module in table order; 5.
    // Threads: any.
    int ArrivalPmx();
    // The new module's device handle when the arrival function accepted it,
    // else null (also without an arrival function).
    // Threads: any.
    int* Arrival(const Tessolan::ModuleInfoTessolan& record);
    // Threads: any.
    int* Arrival(ModuleType type, ModulePosition position, const Oru::Wy::Core::Version& version);
    // Version 0.0.0.0.
    // Threads: any.
    int* Arrival(ModuleType type, ModulePosition position);
    // At the legacy panel's default position.
    // Threads: any.
    int* Arrival(ModuleType type);
    // Asks the removal function's owner to drop the module of `handle`.
    // Threads: any.
    void Removal(int* handle);

    // Value 0 to 4, else PreCondition; key 0 to the key count - 1, else
    // PreCondition. Sets the key on the module's protocol key feature, then
    // calls the module's input callbacks on this thread.
    // Threads: main, command.
    void SetKeyValue(Module& module, int key, int value);
    // Threads: main, command.
    void SetKeyValue(Module& module, int key, Features::KeyState state);
    // The value is cut to a signed byte.
    // Threads: main, command.
    void SetDialValue(Module& module, int value, bool brake);
    // Threads: main, command.
    void SetLeverValue(Module& module, int value);

    // The module's communication; DevireControllerException when it has
    // none or another kind (such as a packet-trace wrapper).
    // Threads: any.
    FakeCommunication& GetFakeCommunication(Module& module) const;

private:
    // Atomic: threads that offer modules at once each number their arrival.
    std::atomic<int> _arrivalCounter{0};
    // Guards _arrival and _removal, which offering threads copy while
    // SetCallback may replace them; the copies are called unlocked.
    mutable Oru::Wy::Core::Mutex _callbackMutex;
    ArrivalFunction _arrival ORU_GUARDED_BY(_callbackMutex);
    RemovalFunction _removal ORU_GUARDED_BY(_callbackMutex);
    FakeCommunication::WaitFunction _wait;
};

} // namespace Oru::DevireController::Fakes
