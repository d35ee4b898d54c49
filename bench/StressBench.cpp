// The stress program's sweep and write passes on the fake bus's five modules, with its locking and without it:
// the locks should cost next to nothing against the writes (LED write rates within 1.2x of each other).
#include "Stress/Stress.h"

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Fakes/AcknowledgingCommunication.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Oru::DevireController;

// The program on the fake bus, started without its threads: this thread
// made the modules, so their writes run on it when they are waited for.
class BenchStress : public Sample::Stress
{
public:
    BenchStress() : Stress(nullptr)
    {
        // No blink rhythm: it would add writes of its own.
        _controller->SetBlinkInterval(0xFFFF);
        Start();
    }

    // What the threads do per pass, without the input waits (the fake modules send no input).
    void LockedPass()
    {
        ColorPass();
        WritePass();
    }
    // The same steps with no lock taken.
    void UnlockedPass()
    {
        for (const auto& info : Modules())
            SetColor(*info);
        _controller->WriteModified();
    }
    int Count() const { return static_cast<int>(Modules().size()); }

protected:
    std::unique_ptr<Communication::IBus> CreateBus() override
    {
        return Communication::IBus::CreateFake(0x04D8, 0xFFFF);
    }
    void InitializeController() override
    {
        _controller->ProtectedInitialize(*_bus, {}, &Fakes::AcknowledgingCommunication::Wrap,
                                         [this](const std::shared_ptr<Module>& module) {
                                             _controller->DefaultConfigure(module);
                                         });
    }
    void Run() override {}
};

void BM_StressPassLocked(benchmark::State& state)
{
    BenchStress stress;
    for (auto _ : state)
        stress.LockedPass();
    // One LED changed per module and pass.
    state.SetItemsProcessed(state.iterations() * stress.Count());
    state.counters["modules"] = stress.Count();
}
BENCHMARK(BM_StressPassLocked)->UseRealTime();

void BM_StressPassUnlocked(benchmark::State& state)
{
    BenchStress stress;
    for (auto _ : state)
        stress.UnlockedPass();
    state.SetItemsProcessed(state.iterations() * stress.Count());
    state.counters["modules"] = stress.Count();
}
BENCHMARK(BM_StressPassUnlocked)->UseRealTime();

} // namespace
