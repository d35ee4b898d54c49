// Toggling the blink phase on every module.
#include "Oru/DevireController/Features/BlinkUpdaterFeature.h"

#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModuleList.h"

#include <future>
#include <utility>
#include <vector>

namespace Oru::DevireController::Features {

BlinkUpdaterFeature::BlinkUpdaterFeature(std::weak_ptr<const ModuleList> modules) : _modules(std::move(modules)) {}

void BlinkUpdaterFeature::Accept(FeaturesVisitor& /*visitor*/) {}

void BlinkUpdaterFeature::Accept(const ConstFeaturesVisitor& /*visitor*/) const {}

void BlinkUpdaterFeature::ToggleBlink()
{
    const bool phase = !_alternatePhase.load();
    _alternatePhase.store(phase);

    // Declared before the futures, so that the modules outlive every write
    // they started, also when a wait below throws.
    const std::shared_ptr<const ModuleList> list = _modules.lock();
    const ModuleList::Modules modules = list ? list->Snapshot() : ModuleList::Modules();
    std::vector<std::future<void>> futures;
    for (const std::shared_ptr<Module>& module : modules) {
        if (module->Has<ILedsFeature>()) {
            module->Get<ILedsFeature>().ShowAlternateColors(phase);
            module->WriteModified(futures);
        }
        if (module->Has<OledFeature>()) {
            module->Get<OledFeature>().ShowAlternateIcons(phase);
            module->WriteModified(futures);
        }
    }
    Module::WaitInOrder(futures);
}

} // namespace Oru::DevireController::Features
