// A module information record with settable type and position, for tests of code that reads records.
#pragma once

#include "Oru/DevireController/ModuleInformation.h"

#include <string>

namespace Oru::Testing {

// Serves the type and position given at construction to code that reads module records. The serial
// is the one value here that can change later: it stays empty until SetSerial stores a text, which
// GetSerial then returns. The other overrides answer constants, and TryParse refuses every text
// without storing any of it.
class FakeModuleInformation : public Oru::DevireController::ModuleInformation
{
public:
    using ModuleType = Oru::DevireController::ModuleType;
    using ModulePosition = Oru::DevireController::ModulePosition;
    using ModuleState = Oru::DevireController::ModuleState;

    FakeModuleInformation(ModuleType type, ModulePosition position, uint16_t vendorId = 0x04D8,
                          uint16_t productId = 0xF04F)
        : ModuleInformation(vendorId, productId), _type(type), _position(position)
    {
    }

    ModuleType GetType() const override { return _type; }
    ModulePosition GetPosition() const override { return _position; }
    std::string GetSerial() const override { return _serial; }
    std::string GetShortName() const override { return {}; }
    std::string GetName() const override { return {}; }
    std::string GetHardwareVersion() const override { return {}; }
    Oru::Wy::Core::Version GetSoftwareVersion() const override { return Oru::Wy::Core::Version::Zero(); }
    ModuleState GetState() const override { return ModuleState::Unknown; }
    bool TryParse(const std::string&) override { return false; }
    // Copies exactly length characters, so the text needs no terminating zero: "AB12" with length
    // 2 gives "AB". length must not be negative, since the cast would make it a huge size.
    void SetSerial(const char* text, int length) override { _serial.assign(text, static_cast<size_t>(length)); }

private:
    ModuleType _type;
    ModulePosition _position;
    std::string _serial;
};

} // namespace Oru::Testing
