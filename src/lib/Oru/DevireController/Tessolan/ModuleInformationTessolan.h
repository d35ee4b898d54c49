// The information record of a Tessolan module: from the USB product string and the information reply.
#pragma once

#include "Oru/DevireController/ModuleInformation.h"
#include "Oru/DevireController/Tessolan/ModuleInfoTessolan.h"
#include "Oru/Wy/Core/System/Mutex.h"

namespace Oru::DevireController::Tessolan {

// Shared between the bus that found the module, the module and the threads
// that read names and versions, so every access takes the record's lock.
class ModuleInformationTessolan : public ModuleInformation
{
public:
    // No module yet: type 0xFFFF, position 0xF0, empty texts, version 0.0.0.0, state Unknown.
    ModuleInformationTessolan(uint16_t vendorId, uint16_t productId);
    // A copy of `info`; the state is Recognized when it names a module.
    ModuleInformationTessolan(const ModuleInfoTessolan& info, uint16_t vendorId, uint16_t productId);

    ModuleType GetType() const override;
    ModulePosition GetPosition() const override;
    // Up to the first NUL, at most 11 characters.
    std::string GetSerial() const override;
    // The type letter and the three position letters, for example "CBLI".
    std::string GetShortName() const override;
    // The type's name, a blank and the position's name.
    std::string GetName() const override;
    // Up to the first NUL, at most 5 characters.
    std::string GetHardwareVersion() const override;
    // first.second.third.0
    Oru::Wy::Core::Version GetSoftwareVersion() const override;
    ModuleState GetState() const override;
    // "0x", four hexadecimal type digits, a separator, an optional "boot "
    // and three position letters. False for a string that does not parse;
    // the state is set as soon as the "boot " part has been read, type and
    // position only on success.
    bool TryParse(const std::string& productString) override;
    // Keeps at most 10 characters of `text`, stopping at a NUL.
    void SetSerial(const char* text, int length) override;

    // The state becomes Recognized when the type is not 0xFFFF.
    void CheckRecognized();

    // The record byte for byte, as the information reply carries it.
    ModuleInfoTessolan GetRecord() const;
    // Overwrites the whole record with the module's own answer.
    void SetRecord(const ModuleInfoTessolan& record);
    void SetState(ModuleState state);

private:
    // Guards _record and _state: the bus and the module's dispatcher fill them
    // while the main and web threads read names and versions.
    mutable Oru::Wy::Core::Mutex _mutex;
    ModuleInfoTessolan _record ORU_GUARDED_BY(_mutex);
    ModuleState _state ORU_GUARDED_BY(_mutex) = ModuleState::Unknown;
};

} // namespace Oru::DevireController::Tessolan
