// The bitmap reader on any bytes: from a file as Load reads it, and from a stream that cannot seek.
#include "FuzzTarget.h"

#include "Oru/ResourcesLibrary/Image/BmpCodec.h"
#include "Oru/Wy/Core/BaseException.h"

#include <algorithm>
#include <istream>
#include <streambuf>

using Oru::ResourcesLibrary::Image::BmpInput;
using Oru::ResourcesLibrary::Image::ImageFormat;
using Oru::ResourcesLibrary::Image::BmpInternal::BITMAPINFOHEADER;

namespace {

// A pipe's view of the bytes: no seeking, so no size.
class UnseekableBuffer : public std::streambuf
{
public:
    UnseekableBuffer(const uint8_t* data, size_t size)
    {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }
};

void Put(Oru::Fuzz::Input& bytes, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The 54 header bytes of a bitmap, then `rest` bytes of 0x5A.
Oru::Fuzz::Input Bitmap(uint32_t offset, int32_t width, int32_t height, uint16_t bits, uint32_t imageSize,
                        uint32_t colors, size_t rest)
{
    Oru::Fuzz::Input bytes;
    Put(bytes, 0x4D42, 2);
    Put(bytes, 54 + rest, 4);
    Put(bytes, 0, 4);
    Put(bytes, offset, 4);
    Put(bytes, 40, 4);
    Put(bytes, static_cast<uint32_t>(width), 4);
    Put(bytes, static_cast<uint32_t>(height), 4);
    Put(bytes, 1, 2);
    Put(bytes, bits, 2);
    Put(bytes, 0, 4);
    Put(bytes, imageSize, 4);
    Put(bytes, 23621, 8);
    Put(bytes, colors, 4);
    Put(bytes, 0, 4);
    bytes.resize(bytes.size() + rest, 0x5A);
    return bytes;
}

} // namespace

namespace Oru::Fuzz {

std::vector<Input> Seeds()
{
    Input shortHeader = Bitmap(54, 8, 1, 4, 4, 0, 0);
    shortHeader.resize(30);
    return {
        // Ordinary: 4 bits 8 x 2 with 16 colours, 1 bit 10 x 2 with 2 colours.
        Bitmap(54 + 64, 8, 2, 4, 8, 16, 64 + 8),
        Bitmap(62, 10, -2, 1, 8, 2, 8 + 8),
        // The hostile cases of the reader's tests: a data offset past the end, sides of
        // 65535 claiming 2 GiB and 512 MiB of pixels, no columns, a short header.
        Bitmap(0xFFFFFFF0, 8, 1, 4, 4, 0, 448),
        Bitmap(54, 65535, 65535, 4, 2147450880, 0, 164),
        Bitmap(62, 65535, -65535, 1, 536862720, 2, 156),
        Bitmap(54, 0, 2, 4, 1, 0, 64),
        Bitmap(54, 0, -2, 1, 1, 0, 64),
        shortHeader,
    };
}

} // namespace Oru::Fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Oru::Fuzz::ScratchFile file("oru-fuzz-bmp");
    file.Write(data, size);
    try {
        BmpInput("%04u.bmp").Load(file.Path());
    } catch (const Oru::Wy::Core::BaseException&) {
    }
    UnseekableBuffer buffer(data, size);
    std::istream stream(&buffer);
    try {
        BmpInput input("%04u.bmp");
        std::vector<uint8_t> header = input.RawReadHeader(stream);
        // As Load does: a header without a colour table reads a black first colour.
        header.resize(std::max<size_t>(header.size(), sizeof(BITMAPINFOHEADER) + 4 + 4096), 0);
        BITMAPINFOHEADER info;
        std::copy_n(header.begin(), sizeof info, reinterpret_cast<uint8_t*>(&info));
        if (uint64_t{info.headerSize} + 4 > header.size()) {
            info.headerSize = sizeof info;
            std::copy_n(reinterpret_cast<const uint8_t*>(&info), sizeof info, header.begin());
        }
        input.ReadData(stream, *reinterpret_cast<const BITMAPINFOHEADER*>(header.data()), ImageFormat::Unknown);
    } catch (const Oru::Wy::Core::BaseException&) {
    }
    return 0;
}
