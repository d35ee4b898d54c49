// The test-marker routes on a loopback server over a log file that a stand-in log query measures and a logger writes.
#include "Oru/DevireController/TestDriver/Operations/TestOperation.h"

#include "support/FakeLogQuery.h"
#include "support/FileLogger.h"
#include "support/RouteAnswers.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"
#include "support/WebServerUnderTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Oru::Testing::HttpAnswer;
using Level = Oru::Wy::Core::ILogger::Level;

void Append(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::app | std::ios::binary) << text;
}

class TestOperationTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        Append(log, "before\n");
        markers.AddRoutes(*s.server, "/test");
    }

    HttpAnswer Post(const std::string& uri) const
    {
        return Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(s.Port(), "POST", "/test" + uri));
    }

    Oru::Testing::TemporaryFolder folder{"test-markers"};
    const std::filesystem::path log = folder.Path() / "devire.all.log";
    Oru::Testing::FileLogger logger{log};
    Oru::Testing::FakeLogQuery logs{log};
    TestOperation markers{&logger, s.factory, logs, log.string()};
};

// Threads: its test sends markers from several threads at once.
using TestOperationThreadsTest = TestOperationTest;

} // namespace

// The end answers the log from the size at the begin up to the size after
// its own marker: both markers and what was logged between them.
TEST_F(TestOperationTest, BeginAndEndBracketTheLog)
{
    const HttpAnswer begin = Post("/begin?Login%20test");
    EXPECT_EQ("HTTP/1.1 200 OK", begin.statusLine);
    EXPECT_EQ("text/plain", Oru::Testing::ContentType(begin));
    EXPECT_EQ("OK", begin.body);
    EXPECT_EQ("Login test", markers.TestName());
    Append(log, "during\n");
    const HttpAnswer end = Post("/end?ignored");
    EXPECT_EQ("text/plain", Oru::Testing::ContentType(end));
    EXPECT_EQ("Test::Begin Login test\nduring\nTest::End Login test\n", end.body);
    // Every call measured or read the file given at construction.
    for (const std::string& name : logs.Names())
        EXPECT_EQ(log.string(), name);
}

TEST_F(TestOperationTest, TestNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/begin?a,b", "Test::Begin a,b"},
        {"/begin", "Test::Begin "},
        {"/begin?x+y%2By", "Test::Begin x+y+y"},
        // Control characters cannot start a forged log line.
        {"/begin?x%0AERROR%20forged%0D%09", "Test::Begin x?ERROR forged??"},
    };
    for (const auto& [uri, marker] : cases) {
        EXPECT_EQ("OK", Post(uri).body) << uri;
        EXPECT_EQ(std::string(marker) + "\n", Oru::Testing::Lines(Oru::Testing::ReadFile(log)).back() + "\n") << uri;
    }
    EXPECT_EQ("x\nERROR forged\r\t", markers.TestName());
}

// Without a begin, the end answers the log from its start; a second end
// answers the longer range from the same begin.
TEST_F(TestOperationTest, EndWithoutBeginAndTwice)
{
    EXPECT_EQ("before\nTest::End \n", Post("/end").body);
    Post("/begin?t");
    EXPECT_EQ("Test::Begin t\nTest::End t\n", Post("/end").body);
    EXPECT_EQ("Test::Begin t\nTest::End t\nTest::End t\n", Post("/end").body);
}

// Above Info no marker is written, but the range is still measured.
TEST_F(TestOperationTest, MarkersOnlyAtInfo)
{
    logger.SetLevel(Level::Warning);
    Post("/begin?quiet");
    Append(log, "during\n");
    EXPECT_EQ("during\n", Post("/end").body);
}

TEST_F(TestOperationTest, LogFileFailures)
{
    Append(log, std::string(100, 'x') + "\n");
    Post("/begin?first");
    std::filesystem::remove(log);
    const HttpAnswer begin = Post("/begin?second");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", begin.statusLine);
    EXPECT_EQ("PreCondition !error file Cannot read " + log.string(), Oru::Testing::ErrorMessage(begin));
    // The name was replaced before the size failed.
    EXPECT_EQ("second", markers.TestName());
    // The end marker is written (creating the file anew), then the range
    // from the old begin lies past the new, shorter file's end.
    const HttpAnswer end = Post("/end");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", end.statusLine);
    EXPECT_EQ("PreCondition begin <= size", Oru::Testing::ErrorMessage(end));
    EXPECT_EQ("Test::End second\n", Oru::Testing::ReadFile(log));
}

TEST_F(TestOperationTest, RemoveWithdrawsTheRoutes)
{
    markers.Remove(*s.server, "/test");
    EXPECT_FALSE(s.server->HasUri("/test/begin"));
    EXPECT_FALSE(s.server->HasUri("/test/end"));
}

// Marker requests on several workers at once are served one after the
// other: each end answers whole marker lines.
TEST_F(TestOperationThreadsTest, ConcurrentMarkers)
{
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c)
        clients.emplace_back([&, c] {
            for (int i = 0; i < 10; ++i) {
                failed += Post("/begin?client" + std::to_string(c)).body != "OK";
                const std::string range = Post("/end").body;
                failed += range.empty() || range.back() != '\n' ||
                          range.find("Test::End client") == std::string::npos;
            }
        });
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(0, failed.load());
}
