// Cost of a log statement that is filtered out, one that reaches a logger, and
// the bare call the front end adds to it; and one record through the log4cplus
// back end next to the same record logged by log4cplus's own macro, to an
// appender that discards it (the front end's overhead) and to a file.
#include "Oru/Wy/Core/Logging/Log4CPlusLoggerFactory.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggerFactory.h"
#include "support/TemporaryFolder.h"

#include "AllocationCounter.h"

#include <log4cplus/fileappender.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>
#include <log4cplus/nullappender.h>

#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <string>

namespace {

const log4cplus::Initializer log4cplusInitializer;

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
    const Oru::Bench::AllocationCount count;
    for (auto _ : state)
        ORU_LOG_DEBUG(logger, "value " << ++value << " of " << 3.5);
    count.Report(state);
}
BENCHMARK(ReachesLogger);

void ReachesLoggerThroughWrapper(benchmark::State& state)
{
    CountingLogger backEnd(CountingLogger::Trace);
    auto logger = std::make_shared<Oru::Wy::Core::Logger>(&backEnd);
    int value = 0;
    const Oru::Bench::AllocationCount count;
    for (auto _ : state)
        ORU_LOG_DEBUG(logger, "value " << ++value << " of " << 3.5);
    count.Report(state);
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

namespace {

// The log files' folder, removed at exit; null when none can be made.
const Oru::Testing::TemporaryFolder* LogFolder()
{
    using Oru::Testing::TemporaryFolder;
    static const std::unique_ptr<const TemporaryFolder> folder = []() -> std::unique_ptr<const TemporaryFolder> {
        try {
            return std::make_unique<const TemporaryFolder>("oru-logging-bench");
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return folder.get();
}

// Both cases write through the same kind of appender and layout; the rolling
// size bounds the disk space a long run takes.
log4cplus::Logger FileLogger(const std::string& name)
{
    log4cplus::Logger logger = log4cplus::Logger::getInstance(name);
    if (logger.getAllAppenders().empty()) {
        const std::string path = (LogFolder()->Path() / (name + ".log")).string();
        log4cplus::SharedAppenderPtr appender(new log4cplus::RollingFileAppender(path, 10 * 1024 * 1024, 1));
        appender->setLayout(std::make_unique<log4cplus::PatternLayout>("%D{%H:%M:%S,%q} %-5p %c - %m%n"));
        logger.addAppender(appender);
        logger.setAdditivity(false);
        logger.setLogLevel(log4cplus::DEBUG_LOG_LEVEL);
    }
    return logger;
}

// Both cases hand their events to one appender that discards them, so that no
// output hides the cost of getting there.
log4cplus::Logger NullLogger(const std::string& name)
{
    static const log4cplus::SharedAppenderPtr discard(new log4cplus::NullAppender());
    log4cplus::Logger logger = log4cplus::Logger::getInstance(name);
    if (logger.getAllAppenders().empty()) {
        logger.addAppender(discard);
        logger.setAdditivity(false);
        logger.setLogLevel(log4cplus::DEBUG_LOG_LEVEL);
    }
    return logger;
}

void Log4CPlusBackEndToNullAppender(benchmark::State& state)
{
    NullLogger("bench.null.backend");
    oru::logging::impl_log4cplus::Log4CPlusLoggerFactory factory;
    oru::logging::ILogger* logger = factory.Create("bench.null.backend");
    int value = 0;
    const Oru::Bench::AllocationCount count;
    for (auto _ : state)
        ORU_LOG_DEBUG(logger, "value " << ++value << " of " << 3.5);
    count.Report(state);
}
BENCHMARK(Log4CPlusBackEndToNullAppender);

void Log4CPlusDirectToNullAppender(benchmark::State& state)
{
    log4cplus::Logger logger = NullLogger("bench.null.direct");
    int value = 0;
    const Oru::Bench::AllocationCount count;
    for (auto _ : state)
        LOG4CPLUS_DEBUG(logger, "value " << ++value << " of " << 3.5);
    count.Report(state);
}
BENCHMARK(Log4CPlusDirectToNullAppender);

void Log4CPlusBackEndToFile(benchmark::State& state)
{
    if (LogFolder() == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    FileLogger("bench.backend");
    oru::logging::impl_log4cplus::Log4CPlusLoggerFactory factory;
    oru::logging::ILogger* logger = factory.Create("bench.backend");
    int value = 0;
    const Oru::Bench::AllocationCount count;
    for (auto _ : state)
        ORU_LOG_DEBUG(logger, "value " << ++value << " of " << 3.5);
    count.Report(state);
}
BENCHMARK(Log4CPlusBackEndToFile);

void Log4CPlusDirectToFile(benchmark::State& state)
{
    if (LogFolder() == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    log4cplus::Logger logger = FileLogger("bench.direct");
    int value = 0;
    const Oru::Bench::AllocationCount count;
    for (auto _ : state)
        LOG4CPLUS_DEBUG(logger, "value " << ++value << " of " << 3.5);
    count.Report(state);
}
BENCHMARK(Log4CPlusDirectToFile);

} // namespace
