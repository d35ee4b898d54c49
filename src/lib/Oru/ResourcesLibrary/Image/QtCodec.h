// The codec of the Qt picture formats (PNG, JPEG, PGM, PPM and the other plug-ins).
#pragma once

#include "Oru/ResourcesLibrary/Image/Input.h"
#include "Oru/ResourcesLibrary/Image/Output.h"

namespace Oru::ResourcesLibrary::Image {

// Reads through QImage; an unreadable file gives the empty image. Needs a Qt application
// object for the image plug-ins.
class QtInput : public Input
{
public:
    QtInput(FileFormat format, ImageFormat imageFormat, std::string naming);

    MutableImage Load(const char* filePath) override;
    using Input::Load;
};

// Encodes through QImage at `quality`; Qt picks the encoder by the path's suffix.
class QtOutput : public Output
{
public:
    QtOutput(FileFormat format, std::string naming, int quality);

    // A path without extension gets the format's; a failed save raises.
    void Save(const char* filePath, const ImageInfo& info, const void* data) override;
    using Output::Save;
    // Encoded in the writer's format.
    std::vector<uint8_t> Compress(const ImageInfo& info, const void* data) override;
    std::ostream& Write(std::ostream& stream, const ImageInfo& info, const void* data) override;
    using Output::Write;

private:
    int quality;
};

} // namespace Oru::ResourcesLibrary::Image
