// The built-in module set of a legacy panel: five module information records.
#pragma once

#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/Tessolan/ModuleInfoTessolan.h"
#include "Oru/Wy/Core/Version.h"

namespace Oru::DevireController::Fakes {

class LegacyPmx
{
public:
    LegacyPmx() = delete;

    static int GetCount() { return 5; }
    // Index 0 to GetCount() - 1, else PreCondition.
    static const Tessolan::ModuleInfoTessolan& Get(int index);
    // 0.21.1.0
    static Oru::Wy::Core::Version GetVersion();
    // Top left internal.
    static ModulePosition GetDefaultPosition();
};

} // namespace Oru::DevireController::Fakes
