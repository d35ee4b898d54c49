// The files of the launcher's configuration folder.
#include "Oru/Quellan/Infrastructure/FileConfiguration.h"

namespace Oru::Quellan::Infrastructure {

std::string FileConfiguration::GetFilePath(const std::string& name)
{
    return Folder + name;
}

} // namespace Oru::Quellan::Infrastructure
