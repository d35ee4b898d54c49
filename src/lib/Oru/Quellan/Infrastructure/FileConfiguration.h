// The files of the launcher's configuration folder.
#pragma once

#include <string>

namespace Oru::Quellan::Infrastructure {

class FileConfiguration
{
public:
    static constexpr const char* Folder = "/usr/share/config/";

    // The configuration folder followed by `name`, unchecked.
    static std::string GetFilePath(const std::string& name);
};

} // namespace Oru::Quellan::Infrastructure
