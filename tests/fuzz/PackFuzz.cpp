// The pack loader on any bytes. An input's first 8 bytes (little endian) are a size for the file's
// zero tail beyond the pack bytes that follow them (below 8 GiB; sparse), so that sizes far
// beyond the flash are tried without bytes to match.
#include "FuzzTarget.h"

#include "Oru/ResourcesLibrary/SkivelPack/SkivelPack.h"
#include "Oru/Wy/Core/BaseException.h"

#include "support/OledPackBytes.h"

using Oru::ResourcesLibrary::SkivelPack;
using Oru::Testing::PackLayout;

namespace {

Oru::Fuzz::Input WithTail(uint64_t fileSize, const std::vector<uint8_t>& pack)
{
    Oru::Fuzz::Input input;
    for (int i = 0; i < 8; ++i)
        input.push_back(static_cast<uint8_t>(fileSize >> (8 * i)));
    input.insert(input.end(), pack.begin(), pack.end());
    return input;
}

PackLayout Layout(uint32_t icons, uint32_t screens)
{
    PackLayout layout;
    layout.iconsCount = icons;
    layout.screensCount = screens;
    layout.names = {"first", "second"};
    return layout;
}

} // namespace

namespace Oru::Fuzz {

std::vector<Input> Seeds()
{
    std::vector<uint8_t> overflowing = Oru::Testing::HeaderSector(Layout(0, 0));
    Oru::Testing::Put32(overflowing, 16, 0xFFFFFFFF);
    Oru::Testing::Put32(overflowing, 20, 0x80000000);
    return {
        WithTail(0, Oru::Testing::PackBytes(Layout(11, 1))),
        WithTail(0, Oru::Testing::HeaderSector(Layout(0, 0))),
        // The hostile cases of the loader's tests: counts that overflow 32 bits, a 5 GiB file
        // announcing one icon, a file as large as its header says but larger than the flash.
        WithTail(0, overflowing),
        WithTail(5ull << 30, Oru::Testing::HeaderSector(Layout(1, 0))),
        WithTail(401 * 4096, Oru::Testing::HeaderSector(Layout(0, 200))),
        WithTail(256 * 4096, Oru::Testing::HeaderSector(Layout(550, 100))),
    };
}

} // namespace Oru::Fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Oru::Fuzz::ScratchFile file("oru-fuzz-pack");
    uint64_t tail = 0;
    for (size_t i = 0; i < 8 && i < size; ++i)
        tail |= uint64_t{data[i]} << (8 * i);
    const size_t skipped = size < 8 ? size : 8;
    file.Write(data + skipped, size - skipped, tail % (8ull << 30));
    try {
        SkivelPack pack;
        pack.Load(file.Path());
    } catch (const Oru::Wy::Core::BaseException&) {
    }
    return 0;
}
