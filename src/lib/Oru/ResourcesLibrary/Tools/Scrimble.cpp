// The screenshot command over the frame buffer and the screenshot naming.
#include "Oru/ResourcesLibrary/Tools/Scrimble.h"

#include "Oru/ResourcesLibrary/FrameBuffer/FrameBuffer.h"

#include <fcntl.h>

namespace Oru::ResourcesLibrary::Tools {

Scrimble::Scrimble(int argc, char** argv, std::string indexPath)
    : fileNaming(Image::FileNaming::defaultNaming, Image::FileFormat::Png, 1, true, std::move(indexPath))
{
    fileNaming.LoadDefaultIndex();
    // A help or syntax message does not stop the capture.
    Parse(argc, argv);
}

int Scrimble::Parse(int argc, char** argv)
{
    return fileNaming.Parse(argc, argv, true);
}

bool Scrimble::Save(std::string_view filePath)
{
    if (filePath.empty())
        return false;
    FrameBuffer frameBuffer(nullptr, O_RDWR);
    return frameBuffer.Save(std::string(filePath), fileNaming.fileFormat);
}

bool Scrimble::Save()
{
    const std::string& naming = fileNaming.naming;
    const std::string path = naming.find('%') != std::string::npos ? fileNaming.GetFilePath(fileNaming.index, "") : naming;
    if (!Save(path))
        return false;
    ++fileNaming.index;
    fileNaming.SaveDefaultIndex();
    return true;
}

int Scrimble::Run()
{
    return Save() ? 0 : 1;
}

} // namespace Oru::ResourcesLibrary::Tools
