// The image writer base and its factory.
#pragma once

#include "Oru/ResourcesLibrary/Image/FileFormat.h"
#include "Oru/ResourcesLibrary/Image/ImageInfo.h"
#include "Oru/ResourcesLibrary/Image/ImmutableImage.h"
#include "Oru/ResourcesLibrary/Image/MutableImage.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Oru::ResourcesLibrary::Image {

// Stores pixel buffers in files, numbered files or memory. Made by Create; not shared
// between threads.
class Output
{
public:
    Output(FileFormat fileFormat, std::string naming);
    virtual ~Output();

    // The writer of the format, or empty for a format without one; the directory and the
    // naming are joined as for the readers.
    static std::unique_ptr<Output> Create(FileFormat format, std::string directory, std::string naming);
    // The writer of the path's extension; the path is not kept.
    static std::unique_ptr<Output> Create(const char* filePath);

    virtual bool IsEmpty() const { return false; }
    // The encoded image in memory; empty for writers that encode to files only.
    virtual std::vector<uint8_t> Compress(const ImageInfo& info, const void* data);
    virtual std::ostream& Write(std::ostream& stream, const ImageInfo& info, const void* data) = 0;
    // A path without extension becomes GetFilePath(0, path).
    virtual void Save(const char* filePath, const ImageInfo& info, const void* data);
    virtual void Write(int index, const ImageInfo& info, const void* data);
    virtual void Write(int index, const std::string& name, const ImageInfo& info, const void* data);

    void Save(const char* filePath, const MutableImage& image);
    void Save(const char* filePath, const ImmutableImage& image);
    void Write(int index, const std::string& name, const MutableImage& image);
    void Write(int index, const std::string& name, const ImmutableImage& image);
    std::string GetFilePath(int index, const std::string& name) const;

    FileFormat GetFileFormat() const { return fileFormat; }
    const std::string& GetNaming() const { return naming; }

    static const char* GetExtension(FileFormat format) { return FileFormatHelper::GetExtension(format); }

protected:
    FileFormat fileFormat;
    std::string naming;
    std::string directory;
};

} // namespace Oru::ResourcesLibrary::Image
