// The fixed paths of the launcher program; the defaults are the panel's.
#pragma once

#include "Oru/Quellan/Infrastructure/FileConfiguration.h"

#include <string>

namespace Oru::Quellan {

// Folders end with a slash, but for the log folder, which is named as the extraction
// copies it.
struct ProgramPaths
{
    // launcher.cfg and the hand-over files serial.txt, serverip.txt and controller.txt.
    std::string configurationFolder = Infrastructure::FileConfiguration::Folder;
    std::string logFolder = "/var/log/ORULogs";
    std::string crashFolder = "/var/crash/";
    // Where USB drives are mounted.
    std::string mediaFolder = "/media/";
    // controller.txt and qml.txt from the maintenance menu, progress.txt, the log archive's work.
    std::string temporaryFolder = "/tmp/";
    std::string hostsFile = "/etc/hosts";
};

} // namespace Oru::Quellan
