// The button feature: a key feature whose press and release signals it re-emits, with the module's LEDs.
#pragma once

#include "Oru/DevireController/Features/Feature.h"
#include "Oru/DevireController/Features/KeyEventArgs.h"

#include <memory>

namespace Oru::DevireController::Features {

class KeysFeature;
class ILedsFeature;

class ButtonsFeature : public Feature
{
    Q_OBJECT

public:
    // `keys` must not be empty (PreCondition). Every key event of `keys` is
    // re-emitted with the same arguments, through automatic connections.
    ButtonsFeature(const std::shared_ptr<KeysFeature>& keys, const std::shared_ptr<ILedsFeature>& leds);

    // Threads: main, web.
    void Accept(FeaturesVisitor& visitor) override;
    // Threads: main, web.
    void Accept(const ConstFeaturesVisitor& visitor) const override;

    // Threads: any.
    const std::shared_ptr<KeysFeature>& GetKeys() const { return _keys; }
    // Threads: any.
    const std::shared_ptr<ILedsFeature>& GetLeds() const { return _leds; }

signals:
    // Threads: main, command.
    void pressed(const KeyEventArgs& args);
    // Threads: main, command.
    void released(const KeyEventArgs& args);

private:
    std::shared_ptr<KeysFeature> _keys;
    std::shared_ptr<ILedsFeature> _leds;
};

} // namespace Oru::DevireController::Features
