// Toggling the blink phase.
#include "Oru/DevireController/Features/BlinkUpdaterFeature.h"

namespace Oru::DevireController::Features {

BlinkUpdaterFeature::BlinkUpdaterFeature(std::vector<std::shared_ptr<Module>>& modules) : _modules(modules) {}

void BlinkUpdaterFeature::Accept(FeaturesVisitor& /*visitor*/) {}

void BlinkUpdaterFeature::Accept(const ConstFeaturesVisitor& /*visitor*/) const {}

void BlinkUpdaterFeature::ToggleBlink()
{
    _alternatePhase = !_alternatePhase;
    // TODO: show the phase on every module's LED and OLED features and wait
    // for their writes, once those features exist.
}

} // namespace Oru::DevireController::Features
