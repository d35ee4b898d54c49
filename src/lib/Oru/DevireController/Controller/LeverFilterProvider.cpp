// The controller's default lever filter.
#include "Oru/DevireController/Controller/LeverFilterProvider.h"

#include "Oru/Wy/Core/Exception.h"

namespace Oru::DevireController {

namespace {
// Computes the whole 256-entry table once in the constructor, which leaves a filter call with only
// a range check and a lookup.
constexpr int LowDeadEnd = 19;                              // last position that still gives 0
constexpr int HighDeadStart = 236;                          // first position that gives 255
constexpr int LinearFirst = LowDeadEnd + 1;
constexpr int LinearSpan = HighDeadStart - 1 - LinearFirst; // 215 steps
constexpr int OutputSpan = 253;                             // onto 1..254
} // namespace

LeverFilterProvider::LeverFilterProvider()
{
    for (int p = 0; p < static_cast<int>(_values.size()); ++p)
    {
        int value;
        // Position 20 gives 1 + 0 = 1, 128 gives 1 + 108 * 253 / 215 = 128 and 235 gives 1 + 253 =
        // 254. The multiplication comes first because the division is an integer one: (p - 20) /
        // 215 alone would be 0 for every position but 235.
        if (p <= LowDeadEnd)
            value = 0;
        else if (p >= HighDeadStart)
            value = 255;
        else
            value = 1 + (p - LinearFirst) * OutputSpan / LinearSpan;
        _values[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(value);
    }
}

int LeverFilterProvider::GetFilteredValue(int value) const
{
    PRECONDITION(value >= 0 && value < static_cast<int>(_values.size()), "lever position out of 0-255");
    return _values[static_cast<std::size_t>(value)];
}

} // namespace Oru::DevireController
