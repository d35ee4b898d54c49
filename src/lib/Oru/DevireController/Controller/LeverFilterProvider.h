// The controller's default lever filter: dead zones at both ends, linear between.
#pragma once

#include "Oru/DevireController/IValueFilterProvider.h"

#include <array>
#include <cstdint>

namespace Oru::DevireController {

// Maps a lever position byte (0-255) through a table built once: positions
// 0-19 give 0 and 236-255 give 255, so the ends are reached reliably despite
// mechanical play; 20-235 spread linearly over 1-254.
class LeverFilterProvider : public IValueFilterProvider
{
public:
    LeverFilterProvider();

    // A value outside 0-255 fails with PreCondition instead of reading past the table.
    int GetFilteredValue(int value) const override;

private:
    std::array<std::uint8_t, 256> _values;
};

} // namespace Oru::DevireController
