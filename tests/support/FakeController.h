// The controller's part in the features' life, for tests: the module list, the blink updater and the write passes.
#pragma once

#include "Oru/DevireController/Features/BlinkUpdaterFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModuleList.h"

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

namespace Oru::Testing {

// Runs on the test's thread, which created the modules and so dispatches
// their task queues: setting the blink interval runs at once.
class FakeController
{
public:
    static constexpr uint16_t DefaultBlinkInterval = 1000;

    explicit FakeController(uint16_t blinkInterval = DefaultBlinkInterval) : _blinkInterval(blinkInterval) {}

    // Adds the module to the list and, when `configure` is set, has it add its
    // feature set; the module that makes the list hold exactly one module
    // gets the blink updater and the blink interval.
    void Connect(const std::shared_ptr<Oru::DevireController::Module>& module, bool configure = true)
    {
        const std::size_t count = _modules->Add(module);
        if (configure)
            module->AddFeatures(nullptr, nullptr);
        if (count == 1) {
            _blinkUpdater = std::make_shared<Oru::DevireController::Features::BlinkUpdaterFeature>(_modules);
            module->AddFeature(_blinkUpdater);
            module->SetBlinkInterval(_blinkInterval);
        }
    }

    bool Remove(const std::shared_ptr<Oru::DevireController::Module>& module) { return _modules->Remove(module); }

    // One write pass: every module in list order, then the futures from the
    // front, each removed after its wait. The first failure leaves here and
    // the futures after it are destroyed without being waited on.
    void WriteModified()
    {
        std::vector<std::future<void>> futures;
        for (const auto& module : _modules->Snapshot())
            module->WriteModified(futures);
        while (!futures.empty()) {
            std::future<void> first = std::move(futures.front());
            futures.erase(futures.begin());
            if (first.valid())
                first.get();
        }
    }

    Oru::DevireController::ModuleList& GetModules() { return *_modules; }
    // Null until the first module connected.
    const std::shared_ptr<Oru::DevireController::Features::BlinkUpdaterFeature>& GetBlinkUpdater() const
    {
        return _blinkUpdater;
    }

private:
    const uint16_t _blinkInterval;
    const std::shared_ptr<Oru::DevireController::ModuleList> _modules = std::make_shared<Oru::DevireController::ModuleList>();
    std::shared_ptr<Oru::DevireController::Features::BlinkUpdaterFeature> _blinkUpdater;
};

} // namespace Oru::Testing
