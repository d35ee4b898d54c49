// The controller's write pass over several modules whose reports each take wire time: every module's transactions
// are queued before any is waited for, so a pass should cost about one module's wire time, not their sum.
#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModuleState.h"
#include "Oru/DevireController/Tessolan/ModuleInfoTessolan.h"
#include "Oru/DevireController/Tessolan/ModuleInformationTessolan.h"
#include "Oru/Wy/Core/Version.h"

#include "InstantModule.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Oru::Bench::InstantModule;
using Features::SystemColor;

constexpr std::chrono::microseconds WireTime{200};

// Acknowledges like InstantModule after the wire time of one reply.
class SlowModule : public InstantModule
{
public:
    int Read(std::vector<uint8_t>& data, int timeoutMs, int tries) override
    {
        std::this_thread::sleep_for(WireTime);
        return InstantModule::Read(data, timeoutMs, tries);
    }
};

// A controller with `count` ten-button modules, each dispatched by a thread of its own as programs run them.
class Panel
{
public:
    explicit Panel(int count)
        : _controller(IController::Create(nullptr, false, nullptr, Oru::Wy::Core::Version::Zero(),
                                          Oru::Wy::Core::Version::Zero()))
    {
        // No blink rhythm: it would wake the dispatchers between the passes.
        _controller->SetBlinkInterval(0xFFFF);
        _controller->ProtectedInitialize(
            _bus, {}, {}, [this](const std::shared_ptr<Module>& module) { _controller->DefaultConfigure(module); });
        for (int i = 0; i < count; ++i) {
            Tessolan::ModuleInfoTessolan record{};
            record.type[0] = static_cast<uint8_t>(ModuleType::A_10Buttons);
            auto information = std::make_shared<Tessolan::ModuleInformationTessolan>(record, 0x04D8, 0xF04F);
            information->SetState(ModuleState::Available);
            _controller->OnArrival(std::make_unique<SlowModule>(), information);
        }
        for (const std::shared_ptr<Module>& module : *_controller) {
            _dispatchers.emplace_back([this, module] {
                while (!_stop.load())
                    module->WaitInputEvents(5);
            });
        }
    }

    ~Panel()
    {
        _stop.store(true);
        for (std::thread& dispatcher : _dispatchers)
            dispatcher.join();
    }

    void Change(bool phase)
    {
        for (const std::shared_ptr<Module>& module : *_controller)
            module->Get<Features::ILedsFeature>().SetAll(phase ? SystemColor::White : SystemColor::Black);
    }

    IController& Controller() { return *_controller; }

private:
    // Never initialised: the modules are handed to the controller directly.
    class NoBus : public Communication::IBus
    {
    public:
        void SetCallback(ArrivalFunction, RemovalFunction) override {}
        int Initialize() override { return 0; }
        void Enumerate(bool) override {}
        void Finalize() override {}
    };

    NoBus _bus;
    std::unique_ptr<IController> _controller;
    std::atomic<bool> _stop{false};
    std::vector<std::thread> _dispatchers;
};

void BM_ControllerWritePass(benchmark::State& state)
{
    Panel panel(static_cast<int>(state.range(0)));
    bool phase = false;
    for (auto _ : state) {
        phase = !phase;
        panel.Change(phase);
        panel.Controller().WriteModified();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ControllerWritePass)->DenseRange(1, 5)->UseRealTime();

// The same passes, one module at a time: each module's writes are waited for before the next one's are queued.
void BM_ModuleByModuleWritePass(benchmark::State& state)
{
    Panel panel(static_cast<int>(state.range(0)));
    bool phase = false;
    for (auto _ : state) {
        phase = !phase;
        panel.Change(phase);
        for (const std::shared_ptr<Module>& module : panel.Controller()) {
            std::vector<std::future<void>> futures;
            module->WriteModified(futures);
            Module::WaitInOrder(futures);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ModuleByModuleWritePass)->DenseRange(1, 5)->UseRealTime();

} // namespace
