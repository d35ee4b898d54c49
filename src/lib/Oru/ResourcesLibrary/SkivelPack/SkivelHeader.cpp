// How a pack header shows its version words.
#include "Oru/ResourcesLibrary/SkivelPack/SkivelHeader.h"

#include "Oru/Wy/Core/Version.h"

namespace Oru::ResourcesLibrary {

std::string PackVersionText(uint32_t version)
{
    return Oru::Wy::Core::Version(version >> 24, (version >> 16) & 0xFF, (version >> 8) & 0xFF, version & 0xFF).ToString();
}

} // namespace Oru::ResourcesLibrary
