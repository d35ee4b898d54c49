// The generic reader operations, the reader factory and the reader by extension.
#include "Oru/ResourcesLibrary/Image/Input.h"

#include "Oru/ResourcesLibrary/Image/AsciiCodec.h"
#include "Oru/ResourcesLibrary/Image/BmpCodec.h"
#include "Oru/ResourcesLibrary/Image/NamingPattern.h"
#include "Oru/ResourcesLibrary/Image/QtCodec.h"
#include "Oru/ResourcesLibrary/Image/RawCodec.h"
#include "Oru/Wy/Core/Exception.h"

#include <fstream>

namespace Oru::ResourcesLibrary::Image {

// Reads images from files and streams through a reader chosen by file format. Loading opens the
// file, reads the header for the geometry, reads that many data bytes and hands them to FromData;
// the base versions of the format-specific steps throw. DetectInput instead picks a reader by the
// path's extension, creates it on first use and keeps it for later loads.
Input::Input(FileFormat fileFormat, ImageFormat imageFormat, std::string naming, std::string directory)
    : fileFormat(fileFormat), imageFormat(imageFormat), naming(std::move(naming)), directory(std::move(directory))
{
}

Input::~Input() = default;

std::unique_ptr<Input> Input::Create(FileFormat format, ImageFormat imageFormat, std::string&& directory,
                                     std::string&& naming)
{
    std::string pattern =
        NamingPattern::FactoryPattern(std::move(directory), std::move(naming), FileFormatHelper::GetExtension(format));
    switch (format) {
    case FileFormat::None:
        // The pattern becomes the directory of this reader, whose own naming stays empty.
        return std::make_unique<DetectInput>(std::move(pattern));
    case FileFormat::Raw:
    case FileFormat::Yuv:
        return std::make_unique<RawInput>(format, std::move(pattern));
    case FileFormat::Bmp:
        return std::make_unique<BmpInput>(std::move(pattern));
    case FileFormat::Jpeg:
    case FileFormat::Png:
    case FileFormat::Pgm:
    case FileFormat::Ppm:
    case FileFormat::Qt:
        return std::make_unique<QtInput>(format, imageFormat, std::move(pattern));
    case FileFormat::Ascii:
        return std::make_unique<AsciiInput>(std::move(pattern), 'X', ' ');
    default:
        // Formats without a reader give null, which callers must test; DetectInput turns it into
        // an exception.
        return nullptr;
    }
}

std::unique_ptr<Input> Input::Create(const char* filePath)
{
    // A null path counts as empty text, has no extension and so gives the detecting reader.
    return Create(FileFormatHelper::GetFromExtension(filePath ? filePath : ""), ImageFormat::Unknown, "", "%04u");
}

ImageInfo Input::ReadHeaderFromData(const void*, size_t)
{
    throw Oru::Wy::Core::Exception::NotSupported(ORU_SOURCE_INFO, "Input::ReadHeaderFromData not supported");
}

ImageInfo Input::ReadHeader(std::istream& stream)
{
    std::vector<uint8_t> buffer(GetHeaderSize());
    const size_t read = Read(stream, buffer.data(), buffer.size());
    // Passes the count really read, so that the parser can tell a file shorter than the header.
    return ReadHeaderFromData(buffer.data(), read);
}

ImageInfo Input::LoadHeader(const char* filePath)
{
    std::ifstream stream(filePath, std::ios::binary);
    // A file that cannot be opened gives the empty geometry here, with width and height 0, whereas
    // Load throws.
    if (!stream.is_open())
        return ImageInfo::Empty;
    return ReadHeader(stream);
}

size_t Input::Read(std::istream&, void*, size_t)
{
    throw Oru::Wy::Core::Exception::NotSupported(ORU_SOURCE_INFO, "Input::Read not supported");
}

MutableImage Input::FromData(const void*, size_t)
{
    throw Oru::Wy::Core::Exception::NotSupported(ORU_SOURCE_INFO, "Input::FromData not supported");
}

MutableImage Input::Load(const char* filePath)
{
    PRECONDITION(filePath && filePath[0], "Input::Load nullptr in filePath");
    std::ifstream stream(filePath, std::ios::binary);
    if (!stream.is_open())
        throw ResourcesLibraryException(ORU_SOURCE_INFO, std::string("Input::Load cannot open ") + filePath);
    return Load(stream, filePath);
}

MutableImage Input::Load(std::istream& stream, const char* name)
{
    // Must come before Read: it supplies the size of the data and takes the header bytes off the
    // stream.
    const ImageInfo info = ReadHeader(stream);
    if (info.width < 1 || info.height < 1)
        throw ResourcesLibraryException(ORU_SOURCE_INFO, std::string("Input::Load cannot read header ") + name);
    // The product is formed in 64 bits; a stride of 65536 with 65536 rows would wrap to 0 in 32.
    const uint64_t size = info.size != 0 ? info.size : uint64_t{info.stride} * static_cast<uint64_t>(info.height);
    // The zero fill gives bytes that a short file does not supply a defined value, and FromData
    // still learns the real count.
    std::vector<uint8_t> buffer(size, 0);
    const size_t read = Read(stream, buffer.data(), buffer.size());
    return FromData(buffer.data(), read);
}

MutableImage Input::Read(int index)
{
    return Load(NamingPattern::Numbered(naming, index));
}

MutableImage Input::Read(int index, const std::string& name)
{
    if (name.empty())
        return Read(index);
    return Load(GetFilePath(index, name));
}

std::string Input::GetFilePath(int index, const std::string& name) const
{
    return NamingPattern::NumberedPath(directory, naming, index, name, GetExtension(fileFormat));
}

size_t Input::RawRead(std::istream& stream, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    size_t stored = 0;
    while (stored < size) {
        // Takes what the stream has buffered already. It may give 0 or less before the end of the
        // file, so only the read below, which waits for data, decides whether there is more.
        std::streamsize got = stream.readsome(bytes + stored, static_cast<std::streamsize>(size - stored));
        if (got <= 0) {
            stream.read(bytes + stored, static_cast<std::streamsize>(size - stored));
            got = stream.gcount();
        }
        // Counted before the failure test, because a read that meets the end still delivers bytes:
        // with 10 wanted and 6 left, 6 are returned.
        stored += static_cast<size_t>(got);
        if (stream.fail() || stream.bad() || got <= 0)
            break;
    }
    return stored;
}

DetectInput::DetectInput(std::string directory)
    : Input(FileFormat::None, ImageFormat::Unknown, "", std::move(directory))
{
}

bool DetectInput::HasFormat(FileFormat format) const
{
    for (const auto& reader : readers)
        if (reader->GetFileFormat() == format)
            return true;
    return false;
}

void DetectInput::Append(FileFormat format, std::string directory, ImageFormat imageFormat)
{
    // The parameter hides the member of the same name, hence the explicit this.
    if (directory.empty())
        directory = this->directory;
    auto reader = Create(format, imageFormat, std::move(directory), "%04u");
    if (!reader)
        throw ResourcesLibraryException(ORU_SOURCE_INFO,
                                        std::string("Unsupported format ") +
                                            (static_cast<unsigned>(format) <= static_cast<unsigned>(FileFormat::BarsWithText)
                                                 ? FileFormatHelper::GetString(static_cast<unsigned>(format))
                                                 : ""));
    readers.push_back(std::move(reader));
}

MutableImage DetectInput::Load(const char* filePath)
{
    PRECONDITION(filePath && filePath[0], "Input::Load nullptr in filePath");
    std::string path = filePath;
    // Bmp stands in for a missing or unknown extension. "shot" is opened as "shot.bmp", while
    // "shot.xyz" keeps its path and goes to the Bmp reader.
    FileFormat format = FileFormat::Bmp;
    if (FileFormatHelper::ExtensionStart(path) != std::string::npos) {
        format = FileFormatHelper::GetFromExtension(path);
        if (format == FileFormat::None)
            format = FileFormat::Bmp;
    } else {
        path += FileFormatHelper::GetExtension(FileFormat::Bmp);
    }
    if (!HasFormat(format)) {
        // Create takes its strings as rvalues, so copies are passed and the members stay intact
        // for the next reader.
        auto reader = Create(format, ImageFormat::Unknown, std::string(directory), std::string(naming));
        if (!reader)
            throw Oru::Wy::Core::Exception::NotSupported(ORU_SOURCE_INFO, "Input::Load " + path);
        readers.push_back(std::move(reader));
    }
    // The first reader of a format wins, so one added by Append before the first load is used
    // instead of a default one.
    for (const auto& reader : readers)
        if (reader->GetFileFormat() == format)
            return reader->Load(path.c_str());
    return MutableImage::Empty;
}

} // namespace Oru::ResourcesLibrary::Image
