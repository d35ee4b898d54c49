// The screenshot command: one capture of the frame buffer into the next numbered file.
#pragma once

#include "Oru/ResourcesLibrary/Image/FileNaming.h"

#include <string>
#include <string_view>

namespace Oru::ResourcesLibrary::Tools {

class Scrimble
{
public:
    // The pattern "image%03u" in Png from number 1, the stored number, then the command line.
    Scrimble(int argc, char** argv, std::string indexPath = Image::FileNaming::defaultIndexPath);

    int Parse(int argc, char** argv);
    // Captures into that path in the naming's format; false when nothing was written.
    bool Save(std::string_view filePath);
    // The numbered capture; the stored number advances only when a file was written.
    bool Save();
    // 0 after a capture, 1 when nothing was written.
    int Run();

    Image::FileNaming fileNaming;
};

} // namespace Oru::ResourcesLibrary::Tools
