// The controller's default dial filter.
#include "Oru/DevireController/Controller/DialFilterProvider.h"

namespace Oru::DevireController {

namespace {
constexpr int FineLimit = 7;
constexpr int Gain = 3;
// Equals (Gain - 1) * FineLimit, so the branches meet at the limit: 3 * 7 - 14 is 7. Change the
// three together.
constexpr int Offset = 14;
} // namespace

int DialFilterProvider::GetFilteredValue(int value) const
{
    if (value > FineLimit)
        return Gain * value - Offset;
    if (value < -FineLimit)
        return Gain * value + Offset;
    return value;
}

} // namespace Oru::DevireController
