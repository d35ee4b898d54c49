// Reading and writing of raw pixel rows.
#include "Oru/ResourcesLibrary/Image/RawCodec.h"

#include "Oru/ResourcesLibrary/Image/NamingPattern.h"
#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"
#include "Oru/Wy/Core/Exception.h"

#include <cstdio>
#include <iterator>

namespace Oru::ResourcesLibrary::Image {

namespace {

// Moves pixel rows between memory and files without any header. Since the file carries no
// geometry, reading assumes this fixed width and height in Bgra, while writing emits whatever rows
// the caller's geometry describes, padding included. Numbered output can put the index and the
// image size into the file name, then follows the base Save back to the stream Write here.
constexpr int32_t rawWidth = 800;
constexpr int32_t rawHeight = 480;

} // namespace

size_t Raw::Open(std::ifstream& stream, const char* filePath, size_t)
{
    stream.open(filePath, std::ios::binary);
    if (!stream.is_open())
        throw ResourcesLibraryException(ORU_SOURCE_INFO, std::string("cannot open file '") + filePath + "'");
    stream.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which is reported as length 0; the stream is rewound first so
    // that reading starts at the first byte.
    const auto length = stream.tellg();
    stream.seekg(0, std::ios::beg);
    return length < 0 ? 0 : static_cast<size_t>(length);
}

RawInput::RawInput(FileFormat format, std::string naming) : Input(format, ImageFormat::Unknown, std::move(naming), "") {}

MutableImage RawInput::Load(const char* filePath)
{
    PRECONDITION(filePath && filePath[0], "Input::Load nullptr in filePath");
    std::ifstream stream;
    Raw::Open(stream, filePath, 0);
    ImageInfo info(ImageFormat::Bgra);
    info.width = rawWidth;
    info.height = rawHeight;
    info.stride = info.GetStride(rawWidth);
    info.topDown = 1;
    std::vector<uint8_t> data(info.GetSize());
    const size_t read = RawRead(stream, data.data(), data.size());
    // A shorter file is an error, while bytes after the last expected row are ignored. At a stride
    // of 3200, 3200 * 480 = 1536000 bytes are required.
    if (read < data.size())
        throw ResourcesLibraryException(ORU_SOURCE_INFO, "Raw::Load cannot read " + std::to_string(read) + "/" +
                                                             std::to_string(data.size()) + " bytes of " + filePath);
    MutableImage image(info);
    image.Copy(data.data(), static_cast<uint32_t>(data.size()));
    return image;
}

RawOutput::RawOutput(std::string naming) : Output(FileFormat::Raw, std::move(naming)) {}

std::ostream& RawOutput::Write(std::ostream& stream, const ImageInfo& info, const void* data)
{
    // The product is made in 64 bits, as 65536 * 65536 would wrap to 0 in 32; a negative height
    // counts as no rows.
    const uint64_t size = uint64_t{info.stride} * static_cast<uint64_t>(info.height < 0 ? 0 : info.height);
    return stream.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<uint8_t> RawOutput::Compress(const ImageInfo& info, const void* data)
{
    const uint64_t size = uint64_t{info.stride} * static_cast<uint64_t>(info.height < 0 ? 0 : info.height);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

void RawOutput::Write(int index, const ImageInfo& info, const void* data)
{
    PRECONDITION(data);
    std::string path = naming;
    // Without '%' the naming is the path itself, so every index writes to the same file.
    if (naming.find('%') != std::string::npos) {
        // The arguments below are three ints and a string, so the pattern must take exactly these:
        // "f%04d_%dx%d_%s.raw" with index 7 and 800 x 480 gives "f0007_800x480_rgba.raw".
        PRECONDITION(NamingPattern::HasConversions(naming, "iiis"), "invalid raw naming pattern '" + naming + "'");
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, naming.c_str(), index, info.width, info.height, "rgba");
        path = buffer;
    }
    Save(path.c_str(), info, data);
}

} // namespace Oru::ResourcesLibrary::Image
