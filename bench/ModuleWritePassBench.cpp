// One full write pass of a ten-button module with every LED and icon changed, against an in-memory module that
// acknowledges at once: the CPU cost of a pass next to the wire time of its reports at one per millisecond each way.
#include "Oru/DevireController/Communication/ICommunication.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/Tessolan/Features/Leds.h"
#include "Oru/DevireController/Tessolan/Features/Oled.h"
#include "Oru/DevireController/Tessolan/ModuleInfoTessolan.h"
#include "Oru/DevireController/Tessolan/ModuleInformationTessolan.h"
#include "Oru/DevireController/Tessolan/ModuleTessolan.h"

#include "InstantModule.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

namespace {

using namespace Oru::DevireController;
using namespace Oru::DevireController::Tessolan;
namespace TF = Oru::DevireController::Tessolan::Features;

using Oru::Bench::InstantModule;

void BM_FullWritePassAllLedsAndIcons(benchmark::State& state)
{
    auto owned = std::make_unique<InstantModule>();
    InstantModule* wire = owned.get();
    ModuleInfoTessolan record{};
    record.type[0] = static_cast<uint8_t>(ModuleType::A_10Buttons);
    auto information = std::make_shared<ModuleInformationTessolan>(record, 0x04D8, 0xF04F);
    const ButtonsUpdatedCallback buttonsUpdated = [](const Module&) {};
    // Created on this thread, so the pass's transactions run inside the waits below.
    auto module = ModuleTessolan::Create(std::move(owned), information, buttonsUpdated, nullptr);
    module->AddFeatures(nullptr, nullptr);
    auto& leds = module->Get<TF::Leds>();
    auto& oled = module->Get<TF::Oled>();
    const auto slotCount = static_cast<uint16_t>(Module::GetIconsCount(ModuleType::A_10Buttons));

    bool phase = false;
    int64_t passes = 0;
    for (auto _ : state) {
        phase = !phase;
        const auto color = phase ? Oru::DevireController::Features::SystemColor::White
                                 : Oru::DevireController::Features::SystemColor::Black;
        leds.SetAll(color);
        for (uint16_t slot = 0; slot < slotCount; ++slot)
            oled.SetIcon(slot, phase ? 1 : 2, phase ? 1 : 2);
        std::vector<std::future<void>> futures;
        module->WriteModified(futures);
        Module::WaitInOrder(futures);
        ++passes;
    }
    const double outPerPass = static_cast<double>(wire->out) / static_cast<double>(passes);
    const double inPerPass = static_cast<double>(wire->in) / static_cast<double>(passes);
    state.counters["reports_out_per_pass"] = outPerPass;
    state.counters["reports_in_per_pass"] = inPerPass;
    // Each request waits for its reply, so the two directions add up.
    state.counters["wire_ms_per_pass"] = outPerPass + inPerPass;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullWritePassAllLedsAndIcons);

} // namespace
