// Raw pixel rows without a header: the writer of any image and the 800 x 480 Bgra reader.
#pragma once

#include "Oru/ResourcesLibrary/Image/Input.h"
#include "Oru/ResourcesLibrary/Image/Output.h"

#include <fstream>

namespace Oru::ResourcesLibrary::Image {

namespace Raw {
// Opens the file for binary reading and returns its length; raises when it cannot.
size_t Open(std::ifstream& stream, const char* filePath, size_t);
} // namespace Raw

class RawInput : public Input
{
public:
    RawInput(FileFormat format, std::string naming);

    // A file shorter than the 1536000 bytes of the picture is a read error.
    MutableImage Load(const char* filePath) override;
    using Input::Load;
};

class RawOutput : public Output
{
public:
    explicit RawOutput(std::string naming);

    std::ostream& Write(std::ostream& stream, const ImageInfo& info, const void* data) override;
    std::vector<uint8_t> Compress(const ImageInfo& info, const void* data) override;
    // A naming with '%' takes the index, width, height and "rgba" in that order (for
    // example shot%04u_%dx%d.%s); any other conversions fail a precondition.
    void Write(int index, const ImageInfo& info, const void* data) override;
    using Output::Write;
};

} // namespace Oru::ResourcesLibrary::Image
