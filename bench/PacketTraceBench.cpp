// Cost of the packet-trace decorators: untraced packets against the bare connection, and traced ones.
#include "Oru/DevireController/Communication/PacketLogger.h"
#include "Oru/DevireController/Communication/PacketToStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

using namespace Oru::DevireController::Communication;

namespace {

// Accepts every write and answers every read with the same acknowledgement.
class NullCommunication : public ICommunication
{
public:
    void* GetHandle() const override { return reinterpret_cast<void*>(0x1c4e0); }
    std::string GetName() const override { return "CBLI"; }
    bool IsDevice(void*) const override { return false; }
    int Write(const void*, std::size_t length, int) override { return static_cast<int>(length); }
    int Read(std::vector<uint8_t>& data, int, int) override
    {
        data.assign(64, 0);
        data[2] = 2;
        data[3] = 0xAA;
        data[4] = 0x55;
        return 64;
    }
};

// Throws the text away, so that only its composition is measured.
class DiscardBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class DroppingLogger : public Oru::Wy::Core::ILogger
{
public:
    void Log(Level, const std::string&, const char*, unsigned int) override {}
    void SetLevel(Level) override {}
    Level GetLevel() override { return Warning; }
};

const uint8_t LedRequest[] = {0x00, 0x00, 0x03, 0x01, 0x02, 0x03};

// A module calls its connection through the interface, and a decorator the
// connection it wraps: both cases call through a pointer whose target the
// compiler may not see through, so that neither call is folded away.
void BareWrite(benchmark::State& state)
{
    NullCommunication communication;
    ICommunication* connection = &communication;
    benchmark::DoNotOptimize(connection);
    for (auto _ : state) {
        benchmark::DoNotOptimize(connection->Write(LedRequest, sizeof LedRequest, 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BareWrite);

void UntracedWrite(benchmark::State& state)
{
    DiscardBuffer buffer;
    std::ostream stream(&buffer);
    PacketToStream trace(&stream, std::make_unique<NullCommunication>(), PacketLoggerFlags::None);
    ICommunication* connection = &trace;
    benchmark::DoNotOptimize(connection);
    for (auto _ : state) {
        benchmark::DoNotOptimize(connection->Write(LedRequest, sizeof LedRequest, 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(UntracedWrite);

void TracedWriteAndAcknowledgement(benchmark::State& state)
{
    DiscardBuffer buffer;
    std::ostream stream(&buffer);
    PacketToStream trace(&stream, std::make_unique<NullCommunication>(),
                         PacketLoggerFlags::Default | PacketLoggerFlags::Read | PacketLoggerFlags::Data);
    std::vector<uint8_t> reply;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trace.Write(LedRequest, sizeof LedRequest, 1));
        benchmark::DoNotOptimize(trace.Read(reply, 100, 1));
    }
}
BENCHMARK(TracedWriteAndAcknowledgement);

// The controller's set-up: "default" at Trace, under a logger that keeps Warning and above.
void LoggedWriteDroppedByLevel(benchmark::State& state)
{
    DroppingLogger logger;
    PacketLogger trace(std::make_unique<NullCommunication>(), &logger, PacketLoggerFlags::Default,
                       oru::logging::ILogger::Trace);
    for (auto _ : state)
        benchmark::DoNotOptimize(trace.Write(LedRequest, sizeof LedRequest, 1));
}
BENCHMARK(LoggedWriteDroppedByLevel);

} // namespace
