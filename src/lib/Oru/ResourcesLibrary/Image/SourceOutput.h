// Images as source text: the rows of an array initialiser (.hpp) and a complete .c file.
#pragma once

#include "Oru/ResourcesLibrary/Image/Output.h"

namespace Oru::ResourcesLibrary::Image {

// Writes each row as "    {0x00,0x11, 0x22,0x33},", every stride byte included.
class HppOutput : public Output
{
public:
    HppOutput(FileFormat format, std::string naming);

    // Restores the stream's width, fill and number format afterwards.
    std::ostream& Write(std::ostream& stream, const ImageInfo& info, const void* data) override;
    using Output::Write;
};

// A source file with the array IconsData of GetBytes(width) values per row and the function
// GetIcon<stem> that returns it.
class CppOutput : public HppOutput
{
public:
    explicit CppOutput(std::string naming);

    // The path is used as given.
    void Save(const char* filePath, const ImageInfo& info, const void* data) override;
    using Output::Save;

private:
    // The rows cut to GetBytes(width) values.
    void WriteRows(std::ostream& stream, const ImageInfo& info, const void* data);
};

} // namespace Oru::ResourcesLibrary::Image
