// The per-type table of keys, icon slots and icon key offsets.
#include "Oru/DevireController/Module.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/Wy/Core/SourceInfo.h"

#include <iterator>
#include <string>

namespace Oru::DevireController {

namespace {

struct TypeFacts
{
    int keys;
    int icons;
    int iconKeyOffset;
};

// Indexed by the type's value.
constexpr TypeFacts Facts[] = {
    {15, 20, 5}, // A
    {15, 20, 5}, // G
    {12, 14, 5}, // B
    {5, 20, 0},  // C
    {0, 0, 0},   // D
    {10, 0, 0},  // E
    {10, 0, 0},  // F
};

// `source` is the public operation's, so that the exception names it.
const TypeFacts& FactsOf(ModuleType type, Oru::Wy::Core::SourceInfo source)
{
    const auto index = static_cast<std::size_t>(type);
    if (index >= std::size(Facts))
        throw DevireControllerException(source, std::string("Invalid ModuleType ") + ModuleTypeHelper::ToString(type));
    return Facts[index];
}

} // namespace

int Module::GetKeysCount(ModuleType type)
{
    return FactsOf(type, ORU_SOURCE_INFO).keys;
}

int Module::GetIconsCount(ModuleType type)
{
    return FactsOf(type, ORU_SOURCE_INFO).icons;
}

int Module::GetIconKeyOffset(ModuleType type)
{
    return FactsOf(type, ORU_SOURCE_INFO).iconKeyOffset;
}

} // namespace Oru::DevireController
