// Module information records made up for a given type, position and version.
#pragma once

#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/DevireController/Tessolan/ModuleInfoTessolan.h"
#include "Oru/Wy/Core/Version.h"

#include <memory>

namespace Oru::DevireController::Fakes {

class ModuleInfoTessolanFactory
{
public:
    ModuleInfoTessolanFactory() = delete;

    // Serial and hardware version all 0xFF; the record reads back the
    // version's first three parts.
    static std::shared_ptr<Tessolan::ModuleInfoTessolan> Create(ModuleType type, ModulePosition position,
                                                                const Oru::Wy::Core::Version& version);
    // At the legacy panel's version.
    static std::shared_ptr<Tessolan::ModuleInfoTessolan> Create(ModuleType type, ModulePosition position);
    // Top left external.
    static std::shared_ptr<Tessolan::ModuleInfoTessolan> Create(ModuleType type);
};

} // namespace Oru::DevireController::Fakes
