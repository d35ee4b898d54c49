// Parsing and naming of a module's identity record.
#include "vorduc/ModuleInfo.h"

namespace Oru::DevireController::Vorduc {

// Fills type and position from a product text, and turns the record back into a readable name and
// version. TryParse reads both parts into locals and stores them together at the end, so a bad
// text changes nothing.
bool ModuleInfo::TryParse(const std::string& text, int offset)
{
    ModuleType parsedType;
    if (!ModuleTypeHelper::TryParseModuleId(text.substr(0, 6), parsedType))
        return false;
    // An offset beyond the text has no letters to read.
    if (offset < 0 || static_cast<std::size_t>(offset) > text.size())
        return false;
    ModulePosition parsedPosition;
    if (!ModulePositionHelper::TryParseLetters(text.c_str() + offset, parsedPosition))
        return false;
    // Only the low byte is replaced: 0x12FF with a parsed type of 0x03 becomes 0x1203.
    type = static_cast<uint16_t>((type & 0xFF00) | (static_cast<int>(parsedType) & 0xFF));
    position = parsedPosition;
    return true;
}

std::string ModuleInfo::GetName() const
{
    return std::string(ModuleTypeHelper::ToString(GetType())) + "-" + ModulePositionHelper::GetName(position);
}

std::string ModuleInfo::GetVersion() const
{
    // The bytes are stored patch first, so {3, 2, 1} reads "1.2.3".
    return std::to_string(softwareVersion[2]) + "." + std::to_string(softwareVersion[1]) + "." +
           std::to_string(softwareVersion[0]);
}

} // namespace Oru::DevireController::Vorduc
