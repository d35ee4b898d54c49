// The log statements' reused per-thread stream: a new stream's state per statement, nested statements, long texts, threads.
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Oru::Testing::RecordingLogger;

namespace {

// Inserted into a statement, runs `write` on its stream.
struct Apply
{
    std::function<void(std::ostream&)> write;
};

std::ostream& operator<<(std::ostream& stream, const Apply& apply)
{
    apply.write(stream);
    return stream;
}

// A value whose insertion first logs a statement of its own, which holds the next depth's value.
struct LogsWhileInserted
{
    LogsWhileInserted(RecordingLogger* logger, int depth) : logger(logger), depth(depth) {}
    RecordingLogger* logger;
    int depth;
};

std::ostream& operator<<(std::ostream& stream, const LogsWhileInserted& value)
{
    if (value.depth > 0)
        ORU_LOG_INFO(value.logger, "inner " << value.depth << " " << LogsWhileInserted(value.logger, value.depth - 1));
    return stream << "value" << value.depth;
}

// Logs one statement of its own from inside the first Log call it gets.
class ReentrantLogger : public RecordingLogger
{
public:
    void Log(Level level, const std::string& message, const char* file, unsigned int line) override
    {
        if (!_entered) {
            _entered = true;
            ORU_LOG_WARNING(this, "from the logger " << 2);
        }
        RecordingLogger::Log(level, message, file, line);
    }

private:
    bool _entered = false;
};

} // namespace

// A statement that leaves the stream changed must not change how the next one is written.
TEST(LogLineTest, EveryStatementStartsInTheStateOfANewStream)
{
    struct Case
    {
        const char* name;
        std::function<void(std::ostream&)> first;
    };
    const std::vector<Case> cases = {
        {"hexadecimal base", [](std::ostream& s) { s << std::hex << std::uppercase << std::showbase << 255; }},
        {"fixed precision", [](std::ostream& s) { s << std::fixed << std::setprecision(2) << 1.0; }},
        {"pending width and fill", [](std::ostream& s) { s << std::left << std::setfill('*') << std::setw(12); }},
        {"signs and bool words", [](std::ostream& s) { s << std::showpos << std::boolalpha << true << 1; }},
        {"failed insertion", [](std::ostream& s) { s << static_cast<const char*>(nullptr); }},
    };
    const Apply second{[](std::ostream& s) { s << "n=" << 255 << " x=" << 3.14159265 << " b=" << true << " [" << 7 << "]"; }};
    std::ostringstream fresh;
    fresh << second;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLogger logger;
        ORU_LOG_INFO(&logger, "first " << Apply{c.first});
        ORU_LOG_INFO(&logger, second);
        const std::vector<std::string> messages = logger.Messages();
        ASSERT_EQ(2u, messages.size());
        EXPECT_EQ(fresh.str(), messages[1]);
    }
}

// A statement logged while another is being composed must neither clobber nor take the outer text.
TEST(LogLineTest, NestedStatementsKeepTheirOwnText)
{
    RecordingLogger logger;
    ORU_LOG_INFO(&logger, "outer " << LogsWhileInserted(&logger, 2) << " end");
    EXPECT_EQ((std::vector<std::string>{"inner 1 value0", "inner 2 value1", "outer value2 end"}), logger.Messages());

    ReentrantLogger reentrant;
    ORU_LOG_INFO(&reentrant, "outer text of some length " << 1);
    ORU_LOG_INFO(&reentrant, "after " << 3);
    EXPECT_EQ((std::vector<std::string>{"from the logger 2", "outer text of some length 1", "after 3"}),
              reentrant.Messages());
}

// Texts longer than the kept memory grow in place and leave nothing behind for the next statement.
TEST(LogLineTest, LongTextsArriveWhole)
{
    RecordingLogger logger;
    const std::string block(50000, 'b');
    const Apply singleCharacters{[](std::ostream& s) {
        for (int i = 0; i < 70000; ++i)
            s.put('c');
    }};
    ORU_LOG_INFO(&logger, "start " << block << singleCharacters << " end");
    ORU_LOG_INFO(&logger, "short " << 1);
    const std::vector<std::string> messages = logger.Messages();
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ("start " + block + std::string(70000, 'c') + " end", messages[0]);
    EXPECT_EQ("short 1", messages[1]);
}

// Each thread composes in its own stream.
TEST(LogLineTest, ThreadsComposeApart)
{
    constexpr int Threads = 4;
    constexpr int Statements = 300;
    RecordingLogger logger;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < Statements; ++i)
                ORU_LOG_INFO(&logger, "thread " << t << " statement " << i << " of a text longer than a short string");
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::set<std::string> expected;
    for (int t = 0; t < Threads; ++t) {
        for (int i = 0; i < Statements; ++i)
            expected.insert("thread " + std::to_string(t) + " statement " + std::to_string(i) +
                            " of a text longer than a short string");
    }
    const std::vector<std::string> messages = logger.Messages();
    EXPECT_EQ(expected, std::set<std::string>(messages.begin(), messages.end()));
    EXPECT_EQ(expected.size(), messages.size());
}

// A statement from a thread-local object's destructor, after the thread's stream is gone, still arrives.
TEST(LogLineTest, StatementAfterTheThreadsStreamEnded)
{
    struct LogsOnDestruction
    {
        RecordingLogger* logger;
        ~LogsOnDestruction() { ORU_LOG_INFO(logger, "at thread end " << 1); }
    };
    RecordingLogger logger;
    const std::string first(200, 'f');
    std::thread([&] {
        // Made before the thread's stream, so destroyed after it.
        thread_local LogsOnDestruction last{&logger};
        ORU_LOG_INFO(last.logger, first);
    }).join();
    EXPECT_EQ((std::vector<std::string>{first, "at thread end 1"}), logger.Messages());
}
