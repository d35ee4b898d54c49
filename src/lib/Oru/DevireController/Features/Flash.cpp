// The abstract flash feature: its visits and its empty job count.
#include "Oru/DevireController/Features/Flash.h"

#include "Oru/DevireController/Features/FeaturesVisitor.h"

namespace Oru::DevireController::Features {

Flash::~Flash() = default;

void Flash::Accept(FeaturesVisitor& visitor)
{
    visitor.Visit(*this);
}

void Flash::Accept(const ConstFeaturesVisitor& visitor) const
{
    visitor.Visit(*this);
}

int Flash::GetJobCount() const
{
    return 0;
}

} // namespace Oru::DevireController::Features
