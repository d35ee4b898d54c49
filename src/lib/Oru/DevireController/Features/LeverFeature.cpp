// The lever feature's defaults and the registration of its signal's argument.
#include "Oru/DevireController/Features/LeverFeature.h"

#include "Oru/DevireController/Features/FeaturesVisitor.h"

namespace Oru::DevireController::Features {

LeverFeature::LeverFeature()
{
    // A function-local static runs the registration once per process, when the first lever feature
    // is constructed, and later constructions skip it.
    static const bool registered = RegisterSignalArgument<LeverEventArgs>("LeverEventArgs");
    (void)registered;
    SetNotificationPeriod(LeverNotificationPeriod);
}

void LeverFeature::Accept(FeaturesVisitor& visitor)
{
    // Passing the concrete type lets the visitor choose its overload for levers.
    visitor.Visit(*this);
}

void LeverFeature::Accept(const ConstFeaturesVisitor& visitor) const
{
    visitor.Visit(*this);
}

int LeverFeature::GetCount() const
{
    return 1;
}

// The provider is ignored and its pointer is not kept.
void LeverFeature::SetFilter(const IValueFilterProvider* /*filter*/) {}

} // namespace Oru::DevireController::Features
