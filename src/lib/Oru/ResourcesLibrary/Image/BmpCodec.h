// The Windows bitmap reader (1 and 4 bits per pixel, into Gray4) and writer.
#pragma once

#include "Oru/ResourcesLibrary/Image/Input.h"
#include "Oru/ResourcesLibrary/Image/Output.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

namespace Oru::ResourcesLibrary::Image {

namespace BmpInternal {

#pragma pack(push, 1)
struct BITMAPFILEHEADER
{
    uint16_t type;
    uint32_t fileSize;
    uint16_t reserved1;
    uint16_t reserved2;
    uint32_t dataOffset;
};

struct BITMAPINFOHEADER
{
    uint32_t headerSize;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPixelsPerMeter;
    int32_t yPixelsPerMeter;
    uint32_t colorsUsed;
    uint32_t colorsImportant;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

} // namespace BmpInternal

// Decodes bitmaps top row first with 0 black and 15 white, whatever the file's order and
// palette polarity.
class BmpInput : public Input
{
public:
    explicit BmpInput(std::string naming);

    size_t GetHeaderSize() const override { return 54; }
    ImageInfo ReadHeader(std::istream& stream) override;
    size_t Read(std::istream& stream, void* data, size_t size) override;
    MutableImage Load(const char* filePath) override;
    MutableImage Load(std::istream& stream, const char* name) override;
    using Input::Load;

    // The bytes between the file header and the pixel data.
    std::vector<uint8_t> RawReadHeader(std::istream& stream);
    static ImageInfo ToImageInfo(const std::vector<uint8_t>& header);
    static ImageInfo ToImageInfo(const BmpInternal::BITMAPINFOHEADER& header, ImageFormat format);
    // `header` is the start of the header bytes, its colour table following it.
    MutableImage ReadData(std::istream& stream, const BmpInternal::BITMAPINFOHEADER& header, ImageFormat format);
};

// Writes any image; images of 8 bits per pixel or fewer get a colour table when
// withPalette is set.
class BmpOutput : public Output
{
public:
    BmpOutput(std::string naming, bool withPalette);

    std::ostream& Write(std::ostream& stream, const ImageInfo& info, const void* data) override;
    using Output::Write;

    // Black and amber.
    static void SetColor(uint32_t* table, uint32_t count);
    // 16 or 256 grey levels.
    static void SetGray(uint32_t* table, uint32_t count);

private:
    bool withPalette;
};

} // namespace Oru::ResourcesLibrary::Image
