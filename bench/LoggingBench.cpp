// Cost of a log statement that is filtered out, one that reaches a logger, and
// the bare call the front end adds to it.
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggerFactory.h"

#include <benchmark/benchmark.h>

namespace {

class CountingLogger : public Oru::Wy::Core::ILogger
{
public:
    explicit CountingLogger(Level level) : _level(level) {}
    void Log(Level, const std::string& message, const char*, unsigned int) override
    {
        _bytes += message.size();
        benchmark::DoNotOptimize(_bytes);
    }
    void SetLevel(Level level) override { _level = level; }
    Level GetLevel() override { return _level; }

private:
    Level _level;
    size_t _bytes = 0;
};

void FilteredOut(benchmark::State& state)
{
    CountingLogger backEnd(CountingLogger::Info);
    Oru::Wy::Core::ILogger* logger = &backEnd;
    benchmark::DoNotOptimize(logger);
    int value = 0;
    for (auto _ : state)
        ORU_LOG_DEBUG(logger, "value " << ++value << " of " << 3.5);
}
BENCHMARK(FilteredOut);

void ReachesLogger(benchmark::State& state)
{
    CountingLogger backEnd(CountingLogger::Trace);
    Oru::Wy::Core::ILogger* logger = &backEnd;
    benchmark::DoNotOptimize(logger);
    int value = 0;
    for (auto _ : state)
        ORU_LOG_DEBUG(logger, "value " << ++value << " of " << 3.5);
}
BENCHMARK(ReachesLogger);

void ReachesLoggerThroughWrapper(benchmark::State& state)
{
    CountingLogger backEnd(CountingLogger::Trace);
    auto logger = std::make_shared<Oru::Wy::Core::Logger>(&backEnd);
    int value = 0;
    for (auto _ : state)
        ORU_LOG_DEBUG(logger, "value " << ++value << " of " << 3.5);
}
BENCHMARK(ReachesLoggerThroughWrapper);

void BareLogCall(benchmark::State& state)
{
    CountingLogger backEnd(CountingLogger::Trace);
    Oru::Wy::Core::ILogger* logger = &backEnd;
    benchmark::DoNotOptimize(logger);
    const std::string message = "value 1 of 3.5";
    for (auto _ : state)
        logger->Log(CountingLogger::Debug, message, __FILE__, __LINE__);
}
BENCHMARK(BareLogCall);

} // namespace
