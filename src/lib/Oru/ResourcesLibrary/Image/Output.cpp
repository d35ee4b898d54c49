// The generic writer operations and the writer factory.
#include "Oru/ResourcesLibrary/Image/Output.h"

#include "Oru/ResourcesLibrary/Image/AsciiCodec.h"
#include "Oru/ResourcesLibrary/Image/BmpCodec.h"
#include "Oru/ResourcesLibrary/Image/NamingPattern.h"
#include "Oru/ResourcesLibrary/Image/QtCodec.h"
#include "Oru/ResourcesLibrary/Image/RawCodec.h"
#include "Oru/ResourcesLibrary/Image/SourceOutput.h"
#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"
#include "Oru/Wy/Core/Exception.h"

#include <fstream>

namespace Oru::ResourcesLibrary::Image {

// Creates writers by file format and supplies the path handling they share. The factory folds the
// directory into the naming pattern, so a writer it makes keeps its folder there and its
// `directory` stays empty. Numbered writes turn the index into a path and go through the virtual
// Save, which opens the file and passes the stream to the format's own Write. The image overloads
// only unpack geometry and bytes before taking the same route.
Output::Output(FileFormat fileFormat, std::string naming) : fileFormat(fileFormat), naming(std::move(naming)) {}

Output::~Output() = default;

std::unique_ptr<Output> Output::Create(FileFormat format, std::string directory, std::string naming)
{
    std::string pattern =
        NamingPattern::FactoryPattern(std::move(directory), std::move(naming), FileFormatHelper::GetExtension(format));
    switch (format) {
    // Both formats share one writer, which reports FileFormat::Raw in either case.
    case FileFormat::Raw:
    case FileFormat::Yuv:
        return std::make_unique<RawOutput>(std::move(pattern));
    case FileFormat::Bmp:
        return std::make_unique<BmpOutput>(std::move(pattern), true);
    case FileFormat::Jpeg:
    case FileFormat::Png:
    case FileFormat::Pgm:
    case FileFormat::Ppm:
    case FileFormat::Qt:
        return std::make_unique<QtOutput>(format, std::move(pattern), 90);
    case FileFormat::Ascii:
        return std::make_unique<AsciiOutput>(std::move(pattern), 'X', ' ');
    case FileFormat::Hpp:
        return std::make_unique<HppOutput>(FileFormat::Hpp, std::move(pattern));
    case FileFormat::C:
        return std::make_unique<CppOutput>(std::move(pattern));
    default:
        return nullptr;
    }
}

std::unique_ptr<Output> Output::Create(const char* filePath)
{
    // A null path counts as one without an extension, and only the extension influences the choice
    // of writer.
    return Create(FileFormatHelper::GetFromExtension(filePath ? filePath : ""), "", "%04u");
}

std::vector<uint8_t> Output::Compress(const ImageInfo&, const void*)
{
    return {};
}

void Output::Save(const char* filePath, const ImageInfo& info, const void* data)
{
    PRECONDITION(filePath && filePath[0], "Output::Save Invalid filePath");
    // The given path acts as the replacement name: with the naming "out/%04u.bmp", "cover" is
    // saved in "out/", not in the current folder.
    const std::string path = FileFormatHelper::ExtensionStart(filePath) != std::string_view::npos ? std::string(filePath) : GetFilePath(0, filePath);
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    if (!stream.is_open())
        throw ResourcesLibraryException(ORU_SOURCE_INFO, "Cannot save file '" + path + "'");
    Write(stream, info, data);
    // Closing flushes buffered bytes, so a full disk may show up only here; testing the stream
    // before the close would miss it.
    stream.close();
    if (stream.fail())
        throw ResourcesLibraryException(ORU_SOURCE_INFO, "Cannot save file '" + path + "'");
}

void Output::Write(int index, const ImageInfo& info, const void* data)
{
    PRECONDITION(data);
    // A naming without '%' yields a bare number such as "0007", which Save then completes with the
    // extension.
    Save(NamingPattern::Numbered(naming, index).c_str(), info, data);
}

void Output::Write(int index, const std::string& name, const ImageInfo& info, const void* data)
{
    if (name.empty())
        Write(index, info, data);
    else
        Save(GetFilePath(index, name).c_str(), info, data);
}

void Output::Save(const char* filePath, const MutableImage& image)
{
    Save(filePath, image.Info(), image.Data().data());
}

void Output::Save(const char* filePath, const ImmutableImage& image)
{
    Save(filePath, image.GetInfo(), image.Data());
}

void Output::Write(int index, const std::string& name, const MutableImage& image)
{
    Write(index, name, image.Info(), image.Data().data());
}

void Output::Write(int index, const std::string& name, const ImmutableImage& image)
{
    Write(index, name, image.GetInfo(), image.Data());
}

std::string Output::GetFilePath(int index, const std::string& name) const
{
    return NamingPattern::NumberedPath(directory, naming, index, name, GetExtension(fileFormat));
}

} // namespace Oru::ResourcesLibrary::Image
