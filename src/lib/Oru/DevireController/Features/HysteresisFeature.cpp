// The hysteresis setting and its marks.
#include "Oru/DevireController/Features/HysteresisFeature.h"

#include "Oru/DevireController/Features/FeaturesVisitor.h"

namespace Oru::DevireController::Features {

HysteresisFeature::HysteresisFeature() = default;

void HysteresisFeature::Accept(FeaturesVisitor& visitor)
{
    visitor.Visit(*this);
}

void HysteresisFeature::Accept(const ConstFeaturesVisitor& visitor) const
{
    visitor.Visit(*this);
}

void HysteresisFeature::Enable()
{
    if (_enabled.exchange(true))
        return;
    _enableChanged.store(true);
}

void HysteresisFeature::SetDebounceParameters(int time, int span)
{
    // The values are stored before the mark, so a writer that sees the mark sends them.
    _debounceTime.store(time);
    _debounceSpan.store(span);
    _parametersChanged.store(true);
}

int HysteresisFeature::GetDebounceTime() const
{
    return _debounceTime.load();
}

int HysteresisFeature::GetDebounceSpan() const
{
    return _debounceSpan.load();
}

} // namespace Oru::DevireController::Features
