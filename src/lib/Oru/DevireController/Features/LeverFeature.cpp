// The lever feature's defaults and the registration of its signal's argument.
#include "Oru/DevireController/Features/LeverFeature.h"

#include "Oru/DevireController/Features/FeaturesVisitor.h"

namespace Oru::DevireController::Features {

namespace {
bool RegisterSignalArgumentType()
{
    // The signal names the argument without its namespace; both spellings must resolve.
    qRegisterMetaType<LeverEventArgs>();
    qRegisterMetaType<LeverEventArgs>("LeverEventArgs");
    return true;
}
} // namespace

LeverFeature::LeverFeature()
{
    static const bool registered = RegisterSignalArgumentType();
    (void)registered;
    SetNotificationPeriod(LeverNotificationPeriod);
}

void LeverFeature::Accept(FeaturesVisitor& visitor)
{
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

void LeverFeature::SetFilter(const IValueFilterProvider* /*filter*/) {}

} // namespace Oru::DevireController::Features
