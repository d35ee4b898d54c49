// The visitors through which programs and services walk a module's features, one Visit per feature type.
#pragma once

namespace Oru::DevireController::Features {

// Declares one Visit overload per feature type, so that a feature's Accept, by passing itself,
// selects the right one at compile time. Read-only visitors implement the const set; modifying
// visitors implement both sets. Forward declarations are enough, since the features are only
// passed by reference.
class ButtonsFeature;
class IconButtonsFeature;
class ILedsFeature;
class OledFeature;
class KeysFeature;
class DialFeature;
class LeverFeature;
class HysteresisFeature;
class Flash;

class ConstFeaturesVisitor
{
public:
    virtual ~ConstFeaturesVisitor() = default;

    // Being pure, a Visit added for a new feature type leaves concrete visitors abstract until
    // they handle it.
    virtual void Visit(const ButtonsFeature& feature) const = 0;
    virtual void Visit(const IconButtonsFeature& feature) const = 0;
    virtual void Visit(const ILedsFeature& feature) const = 0;
    virtual void Visit(const OledFeature& feature) const = 0;
    virtual void Visit(const KeysFeature& feature) const = 0;
    virtual void Visit(const DialFeature& feature) const = 0;
    virtual void Visit(const LeverFeature& feature) const = 0;
    virtual void Visit(const HysteresisFeature& feature) const = 0;
    virtual void Visit(const Flash& feature) const = 0;
};

class FeaturesVisitor : public ConstFeaturesVisitor
{
public:
    // The const visits stay callable on a FeaturesVisitor.
    using ConstFeaturesVisitor::Visit;

    // Chosen over the inherited const overload when Accept runs on a non-const feature.
    virtual void Visit(ButtonsFeature& feature) = 0;
    virtual void Visit(IconButtonsFeature& feature) = 0;
    virtual void Visit(ILedsFeature& feature) = 0;
    virtual void Visit(OledFeature& feature) = 0;
    virtual void Visit(KeysFeature& feature) = 0;
    virtual void Visit(DialFeature& feature) = 0;
    virtual void Visit(LeverFeature& feature) = 0;
    virtual void Visit(HysteresisFeature& feature) = 0;
    virtual void Visit(Flash& feature) = 0;
};

} // namespace Oru::DevireController::Features
