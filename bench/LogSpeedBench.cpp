// logspeed's raw and front-end rates against this bench's own measure of the same loops in the same run: what
// logspeed prints should lie within 10% of the loop's items per second here (the "logspeed" counters).
#include "LoggingSpeed/LoggingTest.h"

#include "Oru/Wy/Core/Logging/Log4CPlusLoggerFactory.h"
#include "Oru/Wy/Core/Logging/LoggerManager.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"

#include <log4cplus/appender.h>
#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

using Oru::Tools::LoggingSpeed::LoggingTest;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const log4cplus::Initializer initializer;

// The back end every front-end measure here uses: "rootLogger" over a root with a null appender.
Oru::Wy::Core::ILogger* RootLogger()
{
    static Oru::Wy::Core::ILogger* const logger = [] {
        log4cplus::Logger::getRoot().addAppender(log4cplus::SharedAppenderPtr(new log4cplus::NullAppender()));
        log4cplus::Logger::getRoot().setLogLevel(log4cplus::DEBUG_LOG_LEVEL);
        oru::logging::LoggingManager::SetFactory(
            std::make_unique<oru::logging::impl_log4cplus::Log4CPlusLoggerFactory>());
        return Oru::Wy::Core::LoggingManager::GetLoggerPtr(LoggingTest::LoggerName);
    }();
    return logger;
}

fs::path Folder()
{
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / "logspeed-bench";
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// The figure after "Write speed: " in logspeed's output.
double PrintedRate(const std::string& output)
{
    const std::size_t at = output.rfind("Write speed: ");
    return at == std::string::npos ? 0.0 : std::stod(output.substr(at + 13));
}

// One round of logspeed's raw loop: a formatted line, the clock, a whole-second compare.
void BM_RawLoop(benchmark::State& state)
{
    const std::string path = (Folder() / "bench-raw.log").string();
    FILE* const file = std::fopen(path.c_str(), "wb");
    const Clock::time_point start = Clock::now();
    long long messages = 0;
    long long marks = 0;
    for (auto _ : state) {
        std::fprintf(file, "Logging message %lld\n", messages);
        const long long elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count() / 1000000000;
        ++messages;
        if (elapsed > marks)
            marks = elapsed;
    }
    std::fclose(file);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawLoop)->UseRealTime();

// logspeed's raw test for one second; its printed rate as the counter "logspeed".
void BM_LogSpeedRaw(benchmark::State& state)
{
    double rate = 0;
    for (auto _ : state) {
        char name[] = "logspeed";
        char duration[] = "duration";
        char one[] = "1";
        char* argv[] = {name, duration, one, nullptr};
        std::ostringstream out;
        LoggingTest test(3, argv, 10, false, {}, out, out);
        test.TestRaw((Folder() / "raw").string(), LoggingTest::RawFileName, false);
        rate = PrintedRate(out.str());
    }
    state.counters["logspeed"] = rate;
}
BENCHMARK(BM_LogSpeedRaw)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// One round of logspeed's front-end loop through "rootLogger".
void BM_FrontEndLoop(benchmark::State& state)
{
    Oru::Wy::Core::ILogger* const logger = RootLogger();
    const Clock::time_point start = Clock::now();
    const std::string prefix = "Thread id: 1 - Logging message";
    long long messages = 0;
    long long marks = 0;
    for (auto _ : state) {
        if (logger->GetLevel() <= oru::logging::ILogger::Debug)
            logger->Log(oru::logging::ILogger::Debug, prefix + std::to_string(messages), __FILE__, __LINE__);
        const long long elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count() / 1000000000;
        ++messages;
        if (elapsed > marks)
            marks = elapsed;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrontEndLoop)->UseRealTime();

// logspeed's front-end measure for one second on the same back end; its printed rate as "logspeed".
void BM_LogSpeedFrontEnd(benchmark::State& state)
{
    Oru::Wy::Core::ILogger* const logger = RootLogger();
    double rate = 0;
    for (auto _ : state) {
        char name[] = "logspeed";
        char duration[] = "duration";
        char one[] = "1";
        char* argv[] = {name, duration, one, nullptr};
        std::ostringstream out;
        LoggingTest test(3, argv, 10, false, {}, out, out);
        test.Execute(logger, 1);
        rate = PrintedRate(out.str());
    }
    state.counters["logspeed"] = rate;
}
BENCHMARK(BM_LogSpeedFrontEnd)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
