// Reading and writing of the Qt picture formats.
#include "Oru/ResourcesLibrary/Image/QtCodec.h"

#include "Oru/ResourcesLibrary/Image/ImageConverter.h"
#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"
#include "Oru/Wy/Core/Exception.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstring>

namespace Oru::ResourcesLibrary::Image {

namespace {

// Reads and writes pictures through QImage. Loading maps Qt's pixel format to the library's,
// checks it against the format the reader was made for and copies the scan lines into an owned
// image. Saving and in-memory encoding both first build a QImage from the caller's bytes; stream
// output reuses the in-memory path.
ImageFormat FromQt(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
        return ImageFormat::Mono;
    case QImage::Format_RGB32:
        return ImageFormat::Rgbx;
    case QImage::Format_ARGB32:
        return ImageFormat::Bgrx;
    case QImage::Format_RGB888:
        return ImageFormat::Rgb24;
    case QImage::Format_RGBX8888:
        return ImageFormat::Rgbx;
    case QImage::Format_RGBA8888:
        return ImageFormat::Rgba;
    default:
        return ImageFormat::Unknown;
    }
}

// The encoder's name for in-memory encoding, where no suffix can choose it.
const char* EncoderName(FileFormat format)
{
    switch (format) {
    case FileFormat::Jpeg:
        return "JPG";
    case FileFormat::Pgm:
        return "PGM";
    case FileFormat::Ppm:
        return "PPM";
    // Png, Qt and formats without a case of their own are encoded as PNG.
    default:
        return "PNG";
    }
}

QImage ToQImage(const ImageInfo& info, const void* data)
{
    MutableImage image(info);
    // Reads GetSize() bytes from `data`, so the caller's buffer must hold full rows including
    // their padding.
    image.Copy(data, info.GetSize());
    return ImageConverter::ConvertImage(image, nullptr, QSize());
}

} // namespace

QtInput::QtInput(FileFormat format, ImageFormat imageFormat, std::string naming)
    : Input(format, imageFormat, std::move(naming), "")
{
}

MutableImage QtInput::Load(const char* filePath)
{
    PRECONDITION(filePath && filePath[0], "Input::Load nullptr in filePath");
    const QImage picture(QString::fromUtf8(filePath));
    // A picture that Qt could not read has no bytes; this returns before its pixel format is
    // looked at.
    if (picture.sizeInBytes() == 0)
        return MutableImage::Empty;
    const ImageFormat format = FromQt(QImage::toImageFormat(picture.pixelFormat()));
    // Unknown accepts every picture format; any other value must match exactly, as nothing is
    // converted here.
    if (imageFormat != ImageFormat::Unknown && imageFormat != format)
        throw ResourcesLibraryException(ORU_SOURCE_INFO, std::string("Invalid format ") +
                                                             ImageFormatHelper::GetString(static_cast<unsigned>(format)));
    ImageInfo info(format);
    info.width = picture.width();
    info.height = picture.height();
    info.stride = info.GetStride(info.width);
    info.topDown = 1;
    MutableImage image(info);
    // Qt aligns scan lines to 4 bytes, so strides can differ: 5 pixels of RGB888 take 15 bytes in
    // a 16-byte line. The shorter stride keeps the copy inside both rows.
    const size_t row = std::min<size_t>(info.stride, static_cast<size_t>(picture.bytesPerLine()));
    // The first GetLine call allocates the zeroed rows, so bytes beyond `row` stay 0.
    for (int y = 0; y < info.height; ++y)
        std::memcpy(image.GetLine(static_cast<uint32_t>(y)), picture.constScanLine(y), row);
    return image;
}

QtOutput::QtOutput(FileFormat format, std::string naming, int quality)
    : Output(format, std::move(naming)), quality(quality)
{
}

void QtOutput::Save(const char* filePath, const ImageInfo& info, const void* data)
{
    PRECONDITION(filePath && filePath[0], "Output::Save Invalid filePath");
    std::string path = filePath;
    // Qt chooses the encoder by suffix because the format argument below is null; without one the
    // save would fail. An existing suffix wins over the writer's format, so "a.jpg" is stored as
    // JPEG even by a PNG writer.
    if (FileFormatHelper::ExtensionStart(path) == std::string_view::npos)
        path += GetExtension(fileFormat);
    if (!ToQImage(info, data).save(QString::fromUtf8(path.c_str()), nullptr, quality))
        throw ResourcesLibraryException(ORU_SOURCE_INFO, "Cannot save file '" + path + "'");
}

std::vector<uint8_t> QtOutput::Compress(const ImageInfo& info, const void* data)
{
    QByteArray bytes;
    // The buffer writes into `bytes`, which must outlive it and is therefore declared first.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!ToQImage(info, data).save(&buffer, EncoderName(fileFormat), quality))
        throw ResourcesLibraryException(ORU_SOURCE_INFO, std::string("Cannot encode image as ") + EncoderName(fileFormat));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::ostream& QtOutput::Write(std::ostream& stream, const ImageInfo& info, const void* data)
{
    // Encoding finishes before the stream is touched, so an encoder failure raises with nothing
    // written.
    const std::vector<uint8_t> bytes = Compress(info, data);
    return stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace Oru::ResourcesLibrary::Image
