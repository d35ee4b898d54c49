// The image reader base, its factory and the reader that picks a reader by extension.
#pragma once

#include "Oru/ResourcesLibrary/Image/FileFormat.h"
#include "Oru/ResourcesLibrary/Image/ImageFormat.h"
#include "Oru/ResourcesLibrary/Image/ImageInfo.h"
#include "Oru/ResourcesLibrary/Image/MutableImage.h"
#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace Oru::ResourcesLibrary::Image {

// Turns image files into images. Made by Create; not shared between threads.
class Input
{
public:
    Input(FileFormat fileFormat, ImageFormat imageFormat, std::string naming, std::string directory);
    virtual ~Input();

    // The reader of the format, or empty for a format without one. A non-empty directory
    // gets a final '/'; an empty naming is "%04u"; a naming without '.' gets the format's
    // extension.
    static std::unique_ptr<Input> Create(FileFormat format, ImageFormat imageFormat, std::string&& directory,
                                         std::string&& naming);
    // The reader of the path's extension; the path is not kept.
    static std::unique_ptr<Input> Create(const char* filePath);

    virtual bool IsEmpty() const { return false; }
    virtual size_t GetHeaderSize() const { return 32; }
    virtual ImageInfo ReadHeaderFromData(const void* data, size_t size);
    // GetHeaderSize() bytes through Read, then ReadHeaderFromData.
    virtual ImageInfo ReadHeader(std::istream& stream);
    // ImageInfo::Empty when the file cannot be opened.
    virtual ImageInfo LoadHeader(const char* filePath);
    virtual size_t Read(std::istream& stream, void* data, size_t size);
    virtual MutableImage FromData(const void* data, size_t size);
    virtual MutableImage Load(const char* filePath);
    // The image from an open stream, read as Load(filePath) reads its file: through the
    // header and data reads (the bitmap reader has its own); `name` names it in the errors.
    virtual MutableImage Load(std::istream& stream, const char* name);
    // Loads the naming formatted with index ("%04d" without a '%' in it).
    virtual MutableImage Read(int index);
    virtual MutableImage Read(int index, const std::string& name);

    MutableImage Load(const std::string& filePath) { return Load(filePath.c_str()); }
    ImageInfo ReadHeaderFromData(const std::vector<uint8_t>& data) { return ReadHeaderFromData(data.data(), data.size()); }
    std::string GetFilePath(int index, const std::string& name) const;

    FileFormat GetFileFormat() const { return fileFormat; }
    const std::string& GetNaming() const { return naming; }
    const std::string& GetDirectory() const { return directory; }

    static const char* GetExtension(FileFormat format) { return FileFormatHelper::GetExtension(format); }
    // Reads until `size` bytes arrived or the stream fails; returns the bytes stored.
    static size_t RawRead(std::istream& stream, void* data, size_t size);
    template <typename T>
    static void RawRead(std::istream& stream, T& value)
    {
        const size_t read = RawRead(stream, &value, sizeof(T));
        if (read < sizeof(T))
            throw ResourcesLibraryException(ORU_SOURCE_INFO, "source too small " + std::to_string(read));
    }

protected:
    FileFormat fileFormat;
    ImageFormat imageFormat;
    std::string naming;
    std::string directory;
};

// Makes one reader per file format on first use and loads each path through the reader of
// its extension (Bmp for paths without one or with an unknown one).
class DetectInput : public Input
{
public:
    explicit DetectInput(std::string directory);

    bool IsEmpty() const override { return readers.empty(); }
    MutableImage Load(const char* filePath) override;
    using Input::Load;

    bool HasFormat(FileFormat format) const;
    void Append(FileFormat format, std::string directory, ImageFormat imageFormat);

private:
    std::vector<std::unique_ptr<Input>> readers;
};

} // namespace Oru::ResourcesLibrary::Image
