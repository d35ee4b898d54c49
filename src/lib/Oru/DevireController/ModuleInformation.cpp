// The common part of module information records and their presentation order.
#include "Oru/DevireController/ModuleInformation.h"

namespace Oru::DevireController {

// Keeps the two ids fixed at construction and derives the rest, internal placement and list order,
// from the type and position that the derived record reports.
ModuleInformation::ModuleInformation(uint16_t vendorId, uint16_t productId)
    : _vendorId(vendorId), _productId(productId)
{
}

ModuleInformation::~ModuleInformation() = default;

uint16_t ModuleInformation::GetVendorId() const
{
    return _vendorId;
}

uint16_t ModuleInformation::GetProductId() const
{
    return _productId;
}

bool ModuleInformation::IsInternal() const
{
    // GetPosition is pure here, so this must not be called from this class's constructor or
    // destructor.
    return HasFlag(GetPosition(), ModulePosition::Internal);
}

namespace {
bool IsKeysOnly(ModuleType type)
{
    return type == ModuleType::E_10Buttons || type == ModuleType::F_4Buttons;
}
} // namespace

bool operator<(const ModuleInformation& a, const ModuleInformation& b)
{
    // Testing `a` first makes it precede `b` even when both are keys-only.
    if (IsKeysOnly(a.GetType()))
        return true;
    if (IsKeysOnly(b.GetType()))
        return false;
    // Equal positions also give true, in both directions.
    return static_cast<uint8_t>(a.GetPosition()) >= static_cast<uint8_t>(b.GetPosition());
}

} // namespace Oru::DevireController
