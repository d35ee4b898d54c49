// vorduc's flash CRC and boot-loader frame CRC against plain table loops, BMP loading at growing
// picture sizes, the flash transfers of one module and the icon set's write and read against bare
// request-and-answer loops on the same in-process stand-in, and the conversion of the built-in icons
// at one and 217 icons.
#include "FakeModuleUsb.h"
#include "FlashApplication.h"

#include "vorduc/Flash.h"
#include "vorduc/Module.h"
#include "vorduc/Bmp.h"
#include "vorduc/BootLoader.h"
#include "vorduc/Crc.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// Measures each vorduc routine next to a minimal counterpart that does the same work, so that the
// gap between the two is the routine's own cost. Inputs come from a generator with a fixed start,
// which makes runs comparable. The CRC references are table loops built at start-up. The flash and
// icon benchmarks talk to a fake USB module that records what is sent: the bare variants either
// repeat one fixed request or replay the requests recorded from a real call. The record is cleared
// in every pass, or it would grow with the iterations.
std::vector<uint8_t> Data(std::size_t size)
{
    std::vector<uint8_t> data(size);
    uint32_t x = 12345;
    for (auto& byte : data) {
        x = x * 1103515245 + 12345;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after very short
        // periods.
        byte = static_cast<uint8_t>(x >> 16);
    }
    return data;
}

// The reference: a 256-entry CRC-16/ARC table and the byte loop over it.
std::array<uint16_t, 256> MakeTable()
{
    // Each entry is the CRC of one byte from 0, lowest bit first; 0xA001 is 0x8005 with its bits
    // reversed. Entry 1 goes 0x0001, 0xA001, 0xF001, 0xD801 and on to 0xC0C1 after eight steps.
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t value = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? static_cast<uint16_t>((value >> 1) ^ 0xA001) : static_cast<uint16_t>(value >> 1);
        table[i] = value;
    }
    return table;
}

const std::array<uint16_t, 256> table = MakeTable();

// The returned value can be passed in again to continue over the next bytes. From 0, the single
// byte 1 gives table[1] ^ 0 = 0xC0C1.
uint16_t PlainCrc(uint16_t crc, const uint8_t* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<uint16_t>(table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

// crc_continouscalc takes at most 65535 bytes a call: longer data go in continued slices.
constexpr std::size_t slice = 32768;

void BM_CrcContinouscalc(benchmark::State& state)
{
    const auto data = Data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        uint16_t crc = 0;
        // The CRC is carried from slice to slice, so the result covers the data as a whole. 1 <<
        // 20 bytes take 32 calls, 4096 bytes take one.
        for (std::size_t offset = 0; offset < data.size(); offset += slice) {
            const std::size_t length = std::min(slice, data.size() - offset);
            crc = crc_continouscalc(crc, data.data() + offset, static_cast<uint16_t>(length));
        }
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_PlainTableCrc(benchmark::State& state)
{
    const auto data = Data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        uint16_t crc = 0;
        // Cut into the same slices as the routine's benchmark, so both carry the same loop
        // overhead.
        for (std::size_t offset = 0; offset < data.size(); offset += slice) {
            const std::size_t length = std::min(slice, data.size() - offset);
            crc = PlainCrc(crc, data.data() + offset, length);
        }
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The frame CRC (polynomial 0x1021 from 0) against the plain 256-entry table loop, one step per byte.
std::array<uint16_t, 256> MakeFrameTable()
{
    std::array<uint16_t, 256> frameTable{};
    for (unsigned i = 0; i < 256; ++i) {
        // The byte starts in the top half because this CRC works from the highest bit down. Entry
        // 1 starts as 0x0100, reaches 0x8000 after seven shifts, and the eighth drops that bit and
        // leaves 0x1021.
        uint16_t value = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x8000) ? static_cast<uint16_t>((value << 1) ^ 0x1021) : static_cast<uint16_t>(value << 1);
        frameTable[i] = value;
    }
    return frameTable;
}

const std::array<uint16_t, 256> frameTable = MakeFrameTable();

// Unlike PlainCrc it starts from 0 on each call, so the data must come in one piece.
uint16_t PlainFrameCrc(const uint8_t* data, std::size_t length)
{
    uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ frameTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

void BM_CalculateCrc(benchmark::State& state)
{
    const auto data = Data(static_cast<std::size_t>(state.range(0)));
    // Compared once before the timing, as speeds of two different checksums would say nothing.
    // After SkipWithError the loop below does not run.
    if (Oru::DevireController::Vorduc::CalculateCrc(reinterpret_cast<const char*>(data.data()),
                                                    static_cast<unsigned>(data.size())) !=
        PlainFrameCrc(data.data(), data.size()))
        state.SkipWithError("the two CRCs differ");
    for (auto _ : state) {
        benchmark::DoNotOptimize(Oru::DevireController::Vorduc::CalculateCrc(
            reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_PlainFrameCrc(benchmark::State& state)
{
    const auto data = Data(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainFrameCrc(data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// A bottom-up BMP of width × height pixels at the given depth, with a 16-gray palette at 4 bits.
std::string BmpBytes(int32_t width, int32_t height, uint16_t bits)
{
    const uint32_t palette = bits == 4 ? 64 : 0;
    // Rows are padded to a multiple of 4 bytes. 48 pixels at 4 bits are 192 bits, (192 + 31) / 32
    // * 4 = 24 bytes; at 24 bits they are 144 bytes.
    const uint32_t rowBytes = (uint32_t(width) * bits + 31) / 32 * 4;
    const auto pixels = Data(std::size_t(rowBytes) * uint32_t(height));
    std::string out;
    // Appends the lowest byte first, as BMP fields are little-endian: 0x4D42 comes out as "BM".
    const auto Put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    Put(0x4D42, 2);
    // The whole file's size: 48 × 16 at 4 bits gives 54 + 64 + 384 = 502.
    Put(54 + palette + static_cast<uint32_t>(pixels.size()), 4);
    Put(0, 4);
    // Where the pixels start, after both headers and the palette: 118 at 4 bits, 54 without a
    // palette.
    Put(54 + palette, 4);
    Put(40, 4);
    Put(static_cast<uint32_t>(width), 4);
    // A positive height is what marks the rows as stored bottom-up.
    Put(static_cast<uint32_t>(height), 4);
    Put(1, 2);
    Put(bits, 2);
    Put(0, 4);
    Put(static_cast<uint32_t>(pixels.size()), 4);
    Put(2835, 4);
    Put(2835, 4);
    Put(palette / 4, 4);
    Put(0, 4);
    // Multiplying by 0x111111 puts the same value in all three colour bytes: entry 1 is 0x111111,
    // entry 15 is 0xFFFFFF. The fourth byte stays 0.
    for (uint32_t i = 0; i < palette / 4; ++i)
        Put(i * 0x111111u, 4);
    out.append(pixels.begin(), pixels.end());
    return out;
}

// An input buffer over bytes in memory, without a copy.
class MemoryBuffer : public std::streambuf
{
public:
    explicit MemoryBuffer(const std::string& bytes)
    {
        // setg wants a non-const pointer, but only a read area is set up here. The string must
        // outlive the buffer and stay unchanged. Seeking is not overridden, so seekg and tellg
        // fail on such a stream.
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

// Arguments: width, height, bits per pixel.
void BM_BmpLoad(benchmark::State& state)
{
    const std::string bytes = BmpBytes(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
                                       static_cast<uint16_t>(state.range(2)));
    for (auto _ : state) {
        // A load uses up the stream, so each pass needs a new buffer and stream over the same
        // bytes.
        MemoryBuffer buffer(bytes);
        std::istream stream(&buffer);
        auto image = Oru::DevireController::Vorduc::Bmp::Load(stream);
        benchmark::DoNotOptimize(image->data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

using Oru::DevireController::Vorduc::Flash;
using Oru::DevireController::Vorduc::Module;
using Oru::DevireController::Vorduc::ModuleMode;

struct BenchModule
{
    BenchModule()
    {
        // Set before the Module is built, so that its constructor already runs without pauses. The
        // flag is static and stays false for the benchmarks that follow.
        Module::pauses = false;
        usb->readWaitMs = 0;
        module = std::make_unique<Module>(usb, *usb->Device(), stop, ModuleMode::Test);
    }
    // One request and its answer, straight on the stand-in.
    void Exchange(uint8_t* request, int size)
    {
        libusb_device_handle* handle = reinterpret_cast<libusb_device_handle*>(usb.get());
        uint8_t answer[64];
        int transferred = 0;
        usb->InterruptTransfer(handle, 0x01, request, size, &transferred, 100);
        // Bit 7 of an endpoint address marks the direction towards the host, so 0x81 reads where
        // 0x01 sends.
        usb->InterruptTransfer(handle, 0x81, answer, 64, &transferred, 100);
        benchmark::DoNotOptimize(answer[0]);
    }
    std::shared_ptr<Oru::Testing::FakeModuleUsb> usb = std::make_shared<Oru::Testing::FakeModuleUsb>();
    std::atomic<bool> stop{false};
    std::unique_ptr<Module> module;
};

void BM_FlashWrite4096(benchmark::State& state)
{
    BenchModule bench;
    const std::vector<uint8_t> data = Data(4096);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Flash(*bench.module).Write(5, 0, data.data(), 4096));
        bench.usb->ClearSent();
    }
    // The 75 is fixed here and matches the loop count of BM_BareWrite75. If Write comes to send
    // another number of requests, both have to change, or the items per second no longer compare.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 75);
}

void BM_BareWrite75(benchmark::State& state)
{
    BenchModule bench;
    uint8_t request[64] = {5, 0, 59, 5, 0};
    for (auto _ : state) {
        for (int i = 0; i < 75; ++i)
            bench.Exchange(request, 62);
        bench.usb->ClearSent();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 75);
}

void BM_FlashRead4096(benchmark::State& state)
{
    BenchModule bench;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Flash(*bench.module).Read(out, 0, 5, 0, 4096));
        bench.usb->ClearSent();
    }
    // Must equal the loop count of BM_BareRead69, for the same reason as the 75 of the write pair.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 69);
}

void BM_BareRead69(benchmark::State& state)
{
    BenchModule bench;
    uint8_t request[8] = {5, 3, 5, 5, 0, 0, 0, 60};
    for (auto _ : state) {
        for (int i = 0; i < 69; ++i)
            bench.Exchange(request, 8);
        bench.usb->ClearSent();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 69);
}

// Console output goes nowhere while a benchmark runs: the terminal is not what is measured.
class NullOutput
{
public:
    // Relies on _null being declared before the two saved pointers: it has to be constructed
    // before the streams are pointed at it.
    NullOutput() : _out(std::cout.rdbuf(&_null)), _err(std::cerr.rdbuf(&_null)) {}
    // Puts the old buffers back before _null goes away; otherwise cout and cerr would keep a
    // dangling pointer. Benchmarks create this object first, so it also covers the destructors of
    // everything declared after it.
    ~NullOutput()
    {
        std::cout.rdbuf(_out);
        std::cerr.rdbuf(_err);
    }

private:
    class Discard : public std::streambuf
    {
    protected:
        // Returning EOF would signal a failed write and set the stream's error state, so an EOF
        // argument is answered with 0.
        int overflow(int c) override { return c == EOF ? 0 : c; }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    };
    Discard _null;
    std::streambuf* _out;
    std::streambuf* _err;
};

using Oru::Testing::FakeModuleUsb;
using Oru::Testing::FlashApplication;

// Each recorded request sent and its answer read, straight on the stand-in.
void Replay(FakeModuleUsb& usb, std::vector<FakeModuleUsb::Bytes>& requests)
{
    libusb_device_handle* handle = reinterpret_cast<libusb_device_handle*>(&usb);
    uint8_t answer[64];
    int transferred = 0;
    // Each answer is fetched before the next request goes out, so no two requests are ever
    // pending.
    for (auto& request : requests) {
        usb.InterruptTransfer(handle, 0x01, request.data(), static_cast<int>(request.size()), &transferred, 100);
        usb.InterruptTransfer(handle, 0x81, answer, 64, &transferred, 100);
        benchmark::DoNotOptimize(answer[0]);
    }
}

void PutIcons(FakeModuleUsb& usb)
{
    // Icon n starts at sector 2 + n, so icon 0 lies at byte 8192 and icon 216 at 892928. Only the
    // first 384 bytes of each 4096-byte sector are written.
    for (int icon = 0; icon < 217; ++icon)
        std::copy(GetIconData(icon), GetIconData(icon) + 384, usb.flash.begin() + (2 + icon) * 4096);
}

void BM_WriteDefaultIcons(benchmark::State& state)
{
    NullOutput quiet;
    FlashApplication modules;
    FakeModuleUsb& usb = modules.Add();
    for (auto _ : state) {
        modules.application.WriteDefaultIcons(true, 1, 246);
        // Adds the requests this pass really sent, so it must come before ClearSent. No fixed
        // count has to be kept in step here.
        state.SetItemsProcessed(state.items_processed() + usb.SendCount());
        usb.ClearSent();
    }
}

void BM_BareWriteDefaultIcons(benchmark::State& state)
{
    NullOutput quiet;
    FlashApplication modules;
    FakeModuleUsb& usb = modules.Add();
    modules.application.WriteDefaultIcons(true, 1, 246);
    std::vector<FakeModuleUsb::Bytes> requests = usb.Sent();
    for (auto _ : state) {
        Replay(usb, requests);
        usb.ClearSent();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * requests.size()));
}

void BM_ReadFlashIcons(benchmark::State& state)
{
    NullOutput quiet;
    FlashApplication modules;
    FakeModuleUsb& usb = modules.Add();
    PutIcons(usb);
    for (auto _ : state) {
        modules.application.ReadFlashIcons(modules.ModuleAt(0), 1, 246);
        state.SetItemsProcessed(state.items_processed() + usb.SendCount());
        usb.ClearSent();
    }
}

void BM_BareReadFlashIcons(benchmark::State& state)
{
    NullOutput quiet;
    FlashApplication modules;
    FakeModuleUsb& usb = modules.Add();
    PutIcons(usb);
    modules.application.ReadFlashIcons(modules.ModuleAt(0), 1, 246);
    // Drops the record of the first read, so that the replay holds the requests of a repeated read
    // and nothing that only a first one sends.
    usb.ClearSent();
    modules.application.ReadFlashIcons(modules.ModuleAt(0), 1, 246);
    std::vector<FakeModuleUsb::Bytes> requests = usb.Sent();
    for (auto _ : state) {
        Replay(usb, requests);
        usb.ClearSent();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * requests.size()));
}

// Argument: the icons converted (1 or 217), as text pictures and C sources into a temporary folder.
void BM_ConvertIcons(benchmark::State& state)
{
    NullOutput quiet;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vorduc-bench-convert";
    std::filesystem::create_directories(folder);
    FlashApplication modules;
    auto& application = modules.application;
    application._writeToDevice = false;
    application._exportFormat = 32 | 8;
    application._outputDirectory = folder.string() + "/";
    // Any argument other than 1 selects 22, while the item count below uses the argument itself; a
    // new argument therefore needs its own sector value here.
    const uint16_t sectors = state.range(0) == 1 ? 0 : 22;
    for (auto _ : state)
        application.WriteDefaultIcons(true, 2, sectors);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Removed only after the last pass, so later passes write into a folder that already holds the
    // files.
    std::filesystem::remove_all(folder);
}

} // namespace

// Benchmarks run in the order they are registered, which puts each routine's result next to that
// of its bare counterpart.
BENCHMARK(BM_WriteDefaultIcons);
BENCHMARK(BM_BareWriteDefaultIcons);
BENCHMARK(BM_ReadFlashIcons);
BENCHMARK(BM_BareReadFlashIcons);
BENCHMARK(BM_ConvertIcons)->Arg(1)->Arg(217);
BENCHMARK(BM_FlashWrite4096);
BENCHMARK(BM_BareWrite75);
BENCHMARK(BM_FlashRead4096);
BENCHMARK(BM_BareRead69);
BENCHMARK(BM_CrcContinouscalc)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_PlainTableCrc)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_CalculateCrc)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_PlainFrameCrc)->Arg(4096)->Arg(1 << 20);
// The pixel data range from 384 bytes (48 × 16 at 4 bits) to 12,582,912 bytes (4096 × 1024 at 24
// bits).
BENCHMARK(BM_BmpLoad)
    ->Args({48, 16, 4})
    ->Args({256, 64, 4})
    ->Args({4096, 1024, 4})
    ->Args({48, 16, 24})
    ->Args({256, 64, 24})
    ->Args({4096, 1024, 24});
