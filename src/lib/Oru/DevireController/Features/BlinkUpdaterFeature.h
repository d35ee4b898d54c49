// The feature that switches the LEDs and OLED icons of all modules between their normal and alternate look.
#pragma once

#include "Oru/DevireController/Features/Feature.h"

#include <memory>
#include <vector>

namespace Oru::DevireController {
class Module;
}

namespace Oru::DevireController::Features {

// Held by one module, whose ProcessInputEvents toggles the phase when its
// blink interval has elapsed. Visitors never see it.
class BlinkUpdaterFeature : public Feature
{
    Q_OBJECT

public:
    // `modules` is the controller's list of connected modules; it outlives the feature.
    explicit BlinkUpdaterFeature(std::vector<std::shared_ptr<Module>>& modules);

    void Accept(FeaturesVisitor& visitor) override;
    void Accept(const ConstFeaturesVisitor& visitor) const override;

    // Inverts the phase on all modules and writes the change.
    void ToggleBlink();
    // True while the alternate colours and icons are shown.
    bool IsAlternatePhase() const { return _alternatePhase; }

private:
    std::vector<std::shared_ptr<Module>>& _modules;
    bool _alternatePhase = false;
};

} // namespace Oru::DevireController::Features
