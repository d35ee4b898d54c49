// The controller's default dial filter: small steps pass, fast turns are amplified.
#pragma once

#include "Oru/DevireController/IValueFilterProvider.h"

namespace Oru::DevireController {

// Maps the signed dial step of one notification (-128 to 127): steps up to
// 7 either way are kept for fine positioning; larger ones are tripled, less an
// offset that keeps the curve continuous (8 gives 10, -8 gives -10).
class DialFilterProvider : public IValueFilterProvider
{
public:
    int GetFilteredValue(int value) const override;
};

} // namespace Oru::DevireController
