// The legacy panel's module records.
#include "Oru/DevireController/Fakes/LegacyPmx.h"

#include "Oru/Wy/Core/Exception.h"

namespace Oru::DevireController::Fakes {

namespace {
using Tessolan::ModuleInfoTessolan;

// The serial and hardware version fill their fields without a NUL; the
// software version bytes are 1.1.21 stored third part first.
constexpr ModuleInfoTessolan Record(uint8_t type, uint8_t position)
{
    return ModuleInfoTessolan{{type, 0},
                              position,
                              {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1'},
                              {'1', '2', '3', '4', '5'},
                              {0x15, 0x01, 0x01}};
}

constexpr ModuleInfoTessolan Records[] = {
    Record(5, 2), Record(0, 14), Record(2, 10), Record(3, 6), Record(4, 2),
};
} // namespace

const Tessolan::ModuleInfoTessolan& LegacyPmx::Get(int index)
{
    PRECONDITION(index >= 0 && index < GetCount());
    return Records[index];
}

Oru::Wy::Core::Version LegacyPmx::GetVersion()
{
    return Oru::Wy::Core::Version(0, 21, 1, 0);
}

ModulePosition LegacyPmx::GetDefaultPosition()
{
    return ModulePosition::Top | ModulePosition::Left | ModulePosition::Internal;
}

} // namespace Oru::DevireController::Fakes
