// The feature that switches the LEDs and OLED icons of all modules between their normal and alternate look.
#pragma once

#include "Oru/DevireController/Features/Feature.h"

#include <atomic>
#include <memory>

namespace Oru::DevireController {
class ModuleList;
}

namespace Oru::DevireController::Features {

// Held by one module, whose ProcessInputEvents toggles the phase when its
// blink interval has elapsed. Visitors never see it. The phase is shared:
// every module shows its alternate look in the same half-period.
class BlinkUpdaterFeature : public Feature
{
    Q_OBJECT

public:
    // `modules` is the controller's list of connected modules, held weakly:
    // the list holds the module that holds this feature.
    // Threads: bus, main.
    explicit BlinkUpdaterFeature(std::weak_ptr<const ModuleList> modules);

    // Threads: any.
    void Accept(FeaturesVisitor& visitor) override;
    // Threads: any.
    void Accept(const ConstFeaturesVisitor& visitor) const override;

    // Inverts the phase, shows it on the LED and OLED features of every
    // module of the list (a snapshot: arrivals and removals may change the
    // list meanwhile), runs a write pass of each such module and waits for
    // all of them. The first failed write leaves with its exception, the
    // phase staying inverted. Called on the thread of ProcessInputEvents.
    // Once the controller's list is gone only the phase changes.
    // Threads: main.
    void ToggleBlink();
    // True while the alternate colours and icons are shown.
    // Threads: any.
    bool IsAlternatePhase() const { return _alternatePhase.load(); }

private:
    const std::weak_ptr<const ModuleList> _modules;
    // Atomic: printers may read it while the program's thread toggles it.
    std::atomic<bool> _alternatePhase{false};
};

} // namespace Oru::DevireController::Features
