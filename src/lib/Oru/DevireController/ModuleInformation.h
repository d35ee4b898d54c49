// The identity record of a module on the bus: type, position, serial and versions.
#pragma once

#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/ModuleState.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/Wy/Core/Version.h"

#include <cstdint>
#include <string>

namespace Oru::DevireController {

// Shared between the bus that found the module and the module itself; the
// protocol's record implements the pure operations.
class ModuleInformation
{
public:
    ModuleInformation(uint16_t vendorId, uint16_t productId);
    virtual ~ModuleInformation();

    virtual uint16_t GetVendorId() const;
    virtual uint16_t GetProductId() const;
    virtual ModuleType GetType() const = 0;
    virtual ModulePosition GetPosition() const = 0;
    virtual bool IsInternal() const;
    virtual std::string GetSerial() const = 0;
    virtual std::string GetShortName() const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetHardwareVersion() const = 0;
    virtual Oru::Wy::Core::Version GetSoftwareVersion() const = 0;
    virtual ModuleState GetState() const = 0;
    virtual bool TryParse(const std::string& productString) = 0;
    virtual void SetSerial(const char* text, int length) = 0;

private:
    uint16_t _vendorId;
    uint16_t _productId;
};

// The presentation order of module lists: types E and F first, then from the
// highest position value down. It is not a strict weak ordering (a module
// precedes itself), so it serves the controller's insert-before-first rule
// and must never be handed to a sorting algorithm.
bool operator<(const ModuleInformation& a, const ModuleInformation& b);

} // namespace Oru::DevireController
