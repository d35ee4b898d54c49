// The fake module bus and its factory.
#include "Oru/DevireController/Fakes/FakeBus.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Fakes/LegacyPmx.h"
#include "Oru/DevireController/Fakes/ModuleInfoTessolanFactory.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/Keys.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"
#include "Oru/DevireController/Tessolan/ModuleInformationTessolan.h"
#include "Oru/Wy/Core/Exception.h"

#include <utility>

namespace Oru::DevireController {

namespace Communication {

// Plays the part of a module bus: for a record it builds the information object and the simulated
// connection, and passes both to the arrival function set through SetCallback. Initialize and
// Enumerate offer the panel's records through the same Arrival as single offers; the overloads
// that take a type make up a record first. The handle returned for an accepted offer is what
// Removal later passes to the removal function. The input setters bypass the connection: they
// change the module's feature directly, then run its callbacks.
std::unique_ptr<IBus> IBus::CreateFake(uint16_t /*vendorId*/, uint16_t /*productId*/)
{
    return std::make_unique<Fakes::FakeBus>();
}

} // namespace Communication

namespace Fakes {

using Features::KeyState;

namespace {
constexpr uint16_t VendorId = 0x04D8;
constexpr uint16_t ProductId = 0xF04F;

void CallInputCallbacks(Module& module)
{
    module.OnInputChanged(module);
}
} // namespace

FakeBus::FakeBus(FakeCommunication::WaitFunction wait) : _wait(std::move(wait)) {}

void FakeBus::SetCallback(ArrivalFunction arrival, RemovalFunction removal)
{
    const Oru::Wy::Core::MutexLock lock(_callbackMutex);
    _arrival = std::move(arrival);
    _removal = std::move(removal);
}

int FakeBus::Initialize()
{
    // SetCallback must have run before this; without an arrival function each offer is dropped
    // silently and the result is still 0.
    ArrivalPmx();
    return 0;
}

void FakeBus::Enumerate(bool announce)
{
    if (announce)
        ArrivalPmx();
}

void FakeBus::Finalize() {}

int FakeBus::ArrivalPmx()
{
    for (int index = 0; index < LegacyPmx::GetCount(); ++index)
        Arrival(LegacyPmx::Get(index));
    // The number offered, not the number accepted.
    return LegacyPmx::GetCount();
}

int* FakeBus::Arrival(const Tessolan::ModuleInfoTessolan& record)
{
    // Since only the copy is made under the lock, SetCallback does not wait for a running arrival
    // function, and a replaced one may still be called after SetCallback has returned.
    ArrivalFunction arrival;
    {
        const Oru::Wy::Core::MutexLock lock(_callbackMutex);
        arrival = _arrival;
    }
    if (!arrival)
        return nullptr;
    const std::shared_ptr<ModuleInformation> information =
        std::make_shared<Tessolan::ModuleInformationTessolan>(record, VendorId, ProductId);
    // Numbers start at 1; an offer dropped above for want of an arrival function uses none up.
    const int arrivalNumber = ++_arrivalCounter;
    auto fake = std::make_unique<FakeCommunication>(arrivalNumber, record, _wait);
    // Taken before the moves below. The int is on the heap, so its address stays the same while
    // ownership of the connection passes on, and is valid as long as the connection lives.
    int* handle = static_cast<int*>(fake->GetHandle());
    std::unique_ptr<Communication::ICommunication> communication = std::move(fake);
    const bool accepted = arrival(std::move(communication), information);
    // A rejected module's communication frees the handle with it.
    communication.reset();
    return accepted ? handle : nullptr;
}

int* FakeBus::Arrival(ModuleType type, ModulePosition position, const Oru::Wy::Core::Version& version)
{
    // The temporary record lives until the call returns, which is long enough for the reference.
    return Arrival(*ModuleInfoTessolanFactory::Create(type, position, version));
}

int* FakeBus::Arrival(ModuleType type, ModulePosition position)
{
    // Differs from the factory's own overload without a version, which uses 0.21.1.0.
    return Arrival(type, position, Oru::Wy::Core::Version::Zero());
}

int* FakeBus::Arrival(ModuleType type)
{
    return Arrival(type, LegacyPmx::GetDefaultPosition());
}

void FakeBus::Removal(int* handle)
{
    RemovalFunction removal;
    {
        const Oru::Wy::Core::MutexLock lock(_callbackMutex);
        removal = _removal;
    }
    if (removal)
        removal(handle);
}

void FakeBus::SetKeyValue(Module& module, int key, int value)
{
    PRECONDITION(value >= 0);
    PRECONDITION(value <= static_cast<int>(KeyState::JustReleased));
    // Fetched before the key is checked, because the upper limit is this feature's key count.
    auto& keys = module.Get<Tessolan::Features::Keys>();
    // The key feature reads its state table unchecked.
    PRECONDITION(key >= 0 && key < keys.GetCount());
    keys.SetValue(module, key, static_cast<uint8_t>(value));
    CallInputCallbacks(module);
}

void FakeBus::SetKeyValue(Module& module, int key, KeyState state)
{
    SetKeyValue(module, key, static_cast<int>(state));
}

void FakeBus::SetDialValue(Module& module, int value, bool brake)
{
    auto& dial = module.Get<Tessolan::Features::Dial>();
    // A value outside -128 to 127 wraps around: 200 becomes -56.
    dial.SetValue(static_cast<int8_t>(value), brake);
    CallInputCallbacks(module);
}

void FakeBus::SetLeverValue(Module& module, int value)
{
    auto& lever = module.Get<Tessolan::Features::Lever>();
    // Unlike the dial's value, this one is passed on without narrowing.
    lever.SetValue(module, 0, value);
    CallInputCallbacks(module);
}

FakeCommunication& FakeBus::GetFakeCommunication(Module& module) const
{
    // The pointer form of the cast gives null for another kind of connection, which lets the error
    // name the module; a reference cast would throw std::bad_cast.
    auto* fake = dynamic_cast<FakeCommunication*>(&module.GetCommunication());
    if (fake == nullptr)
        throw DevireControllerException(ORU_SOURCE_INFO, "the communication of module " + module.GetName() +
                                                             " is not a fake communication");
    return *fake;
}

} // namespace Fakes

} // namespace Oru::DevireController
