// Writing of images as array initialiser rows and as source files.
#include "Oru/ResourcesLibrary/Image/SourceOutput.h"

#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/StreamFlagsGuard.h"

#include <fstream>

namespace Oru::ResourcesLibrary::Image {

namespace {

void WriteRow(std::ostream& stream, const uint8_t* row, uint32_t count)
{
    Oru::Wy::Core::StreamFlagsGuard guard(stream, std::ios::hex | std::ios::uppercase | std::ios::right, 0, '0');
    stream << "    {";
    for (uint32_t i = 0; i < count; ++i) {
        stream << "0x";
        // A width applies to one output only, so it is set again for each value, and after the 0x,
        // which would otherwise use it up; 5 comes out as 0x05.
        stream.width(2);
        // Without the cast a uint8_t would be written as a character.
        stream << static_cast<unsigned>(row[i]);
        // An odd index is followed by a comma and a space, an even one by a comma alone, the last
        // by nothing.
        if (i + 1 < count)
            stream << ((i % 2 == 1) ? ", " : ",");
    }
    stream << "},\n";
}

// The file name without folder and extension.
std::string Stem(const std::string& path)
{
    // Only the last dot after the last slash counts: icons/home.v2.c gives home.v2, a name ending
    // in a dot stays whole, and .c gives an empty stem.
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot + 1 != name.size() && name[dot + 1] != '.')
        name.erase(dot);
    return name;
}

} // namespace

HppOutput::HppOutput(FileFormat format, std::string naming) : Output(format, std::move(naming)) {}

std::ostream& HppOutput::Write(std::ostream& stream, const ImageInfo& info, const void* data)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int32_t y = 0; y < info.height; ++y)
        WriteRow(stream, bytes + static_cast<size_t>(y) * info.stride, info.stride);
    return stream;
}

CppOutput::CppOutput(std::string naming) : HppOutput(FileFormat::C, std::move(naming)) {}

void CppOutput::WriteRows(std::ostream& stream, const ImageInfo& info, const void* data)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint32_t count = info.GetBytes(info.width);
    // Rows start a stride apart but end after count bytes: with a stride of 8 and a count of 6,
    // row 1 writes bytes 8 to 13 and skips the padding.
    for (int32_t y = 0; y < info.height; ++y)
        WriteRow(stream, bytes + static_cast<size_t>(y) * info.stride, count);
}

void CppOutput::Save(const char* filePath, const ImageInfo& info, const void* data)
{
    if (!filePath || !filePath[0])
        throw ResourcesLibraryException(ORU_SOURCE_INFO, "Empty filePath");
    std::ofstream stream(filePath, std::ios::binary | std::ios::trunc);
    if (!stream.is_open())
        throw ResourcesLibraryException(ORU_SOURCE_INFO, std::string("Cannot save file ") + filePath);
    info.GetBytes(info.width); // a negative width fails its precondition
    const std::string stem = Stem(filePath);
    // The row length has to equal the count used by WriteRows. The array is static, so its fixed
    // name stays local to each generated file.
    stream << "#include \"../IconInfo.h\"\nstatic const uint8_t " << "Icon" << "sData[][" << info.GetBytes(info.width)
           << "] = {\n";
    WriteRows(stream, info, data);
    stream << "};\nconst uint8_t* Get" << "Icon" << stem << "() " << "{ return " << "Icon" << "sData; }\n";
    // Buffered text may be written out only at close, so the check follows it; an earlier write
    // error is still set in the stream and is caught here too.
    stream.close();
    if (stream.fail())
        throw ResourcesLibraryException(ORU_SOURCE_INFO, std::string("Cannot save file ") + filePath);
}

} // namespace Oru::ResourcesLibrary::Image
