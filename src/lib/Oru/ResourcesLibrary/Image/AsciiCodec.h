// Pictures as lines of text, one character per pixel: the reader into Gray4 and the writer.
#pragma once

#include "Oru/ResourcesLibrary/Image/Input.h"
#include "Oru/ResourcesLibrary/Image/Output.h"

namespace Oru::ResourcesLibrary::Image {

// Every character but clearChar is a lit pixel; every row is taken at the first line's length.
class AsciiInput : public Input
{
public:
    AsciiInput(std::string naming, char setChar, char clearChar);

    size_t GetHeaderSize() const override { return 16384; }
    // A size of 0 reads text ended by a zero byte.
    ImageInfo ReadHeaderFromData(const void* data, size_t size) override;
    // Rows beyond the end of the text stay zero.
    MutableImage FromData(const void* data, size_t size) override;
    MutableImage Load(const char* filePath) override;
    using Input::Load;
    using Input::ReadHeaderFromData;

    // Kept for the writer's symmetry; reading compares with clearChar only.
    char GetSetChar() const { return setChar; }
    char GetClearChar() const { return clearChar; }

private:
    // The geometry and the length of one line with its line end.
    ImageInfo Geometry(const char* text, size_t size, size_t& lineLength) const;

    char setChar;
    char clearChar;
};

// Writes 1-, 4- and 8-bit images; 4- and 8-bit rows include their padding bytes.
class AsciiOutput : public Output
{
public:
    AsciiOutput(std::string naming, char setChar, char clearChar);

    std::ostream& Write(std::ostream& stream, const ImageInfo& info, const void* data) override;
    using Output::Write;

private:
    char setChar;
    char clearChar;
};

} // namespace Oru::ResourcesLibrary::Image
