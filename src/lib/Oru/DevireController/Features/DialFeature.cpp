// The dial feature's brake request and the registration of its signal's argument.
#include "Oru/DevireController/Features/DialFeature.h"

#include "Oru/DevireController/Features/FeaturesVisitor.h"

namespace Oru::DevireController::Features {

DialFeature::DialFeature()
{
    static const bool registered = RegisterSignalArgument<DialEventArgs>("DialEventArgs");
    (void)registered;
}

void DialFeature::Accept(FeaturesVisitor& visitor)
{
    visitor.Visit(*this);
}

void DialFeature::Accept(const ConstFeaturesVisitor& visitor) const
{
    visitor.Visit(*this);
}

int DialFeature::GetCount() const
{
    return 1;
}

bool DialFeature::IsDirty() const
{
    return _brakeDirty.load();
}

void DialFeature::SetFilter(const IValueFilterProvider* /*filter*/) {}

void DialFeature::SetBrake(bool brake)
{
    if (brake == _brake.load())
        return;
    // The request is stored before the mark, so a writer that sees the mark sends it.
    _requestedBrake.store(brake);
    _brakeDirty.store(true);
}

} // namespace Oru::DevireController::Features
