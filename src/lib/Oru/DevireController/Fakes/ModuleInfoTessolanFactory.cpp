// Making module information records.
#include "Oru/DevireController/Fakes/ModuleInfoTessolanFactory.h"

#include "Oru/DevireController/Fakes/LegacyPmx.h"
#include "Oru/DevireController/Tessolan/Command/Packet.h"

#include <cstring>

namespace Oru::DevireController::Fakes {

// Builds a record in the byte layout a module reports, with the shorter overloads filling in a
// default version and position before they call the full one.
std::shared_ptr<Tessolan::ModuleInfoTessolan> ModuleInfoTessolanFactory::Create(
    ModuleType type, ModulePosition position, const Oru::Wy::Core::Version& version)
{
    auto record = std::make_shared<Tessolan::ModuleInfoTessolan>();
    // Low byte first: type 5 is stored as 05 00.
    Tessolan::LittleEndian::Write16(record->type, static_cast<uint16_t>(type));
    record->position = static_cast<uint8_t>(position);
    std::memset(record->serial, 0xFF, sizeof(record->serial));
    std::memset(record->hardwareVersion, 0xFF, sizeof(record->hardwareVersion));
    record->softwareVersion[0] = static_cast<uint8_t>(version.GetPart(2));
    record->softwareVersion[1] = static_cast<uint8_t>(version.GetPart(1));
    record->softwareVersion[2] = static_cast<uint8_t>(version.GetPart(0));
    return record;
}

std::shared_ptr<Tessolan::ModuleInfoTessolan> ModuleInfoTessolanFactory::Create(ModuleType type,
                                                                                ModulePosition position)
{
    return Create(type, position, LegacyPmx::GetVersion());
}

std::shared_ptr<Tessolan::ModuleInfoTessolan> ModuleInfoTessolanFactory::Create(ModuleType type)
{
    // Leaves out the Internal bit that the legacy panel's default position has.
    return Create(type, ModulePosition::Top | ModulePosition::Left);
}

} // namespace Oru::DevireController::Fakes
