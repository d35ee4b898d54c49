// The copy of a reply into the form its signal carries.
#include "Oru/DevireController/Features/Jobs/CommandResult.h"

namespace Oru::DevireController::Features {

CommandResult ToArray(const std::vector<uint8_t>& bytes)
{
    return CommandResult(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

} // namespace Oru::DevireController::Features
