// The log writing and clearing routes on a loopback server, against the log back end's file in a temporary folder.
#include "Oru/DevireController/TestDriver/Operations/LogOperation.h"

#include "support/FileLogBackEnd.h"
#include "support/RecordingLogger.h"
#include "support/RouteAnswers.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/TestDriver/Operations/FileQuery.h"
#include "Oru/DevireController/TestDriver/Operations/LogQuery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Oru::DevireController::FileQuery;
using Oru::DevireController::LogOperation;
using Oru::DevireController::LogQuery;
using Oru::Testing::HttpAnswer;
using Oru::Testing::HttpRequest;
using Oru::Testing::ParseAnswer;
using Oru::Testing::ReadFile;
using Level = oru::logging::ILogger::Level;
namespace fs = std::filesystem;

// Sends POST requests through the loopback server to the mounted operation and compares both the
// answers and the bytes that reach the log file. The operation is built on query, which finds the
// files through files, and backEnd writes to the same file that Log() reads back. The log must be
// configured before query is mounted, because mounting is what moves files from its starting
// folder to the appender's. Members are destroyed in reverse order, so operation goes before the
// query, and query before the files and back end it was given. The last test works without a
// logger, on a server of its own.
class LogOperationTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        fs::create_directories(folder);
        Oru::Testing::ConfigureFileLog(logFile.string());
        // The fixture starts files in "default", so a clear answer that names a path under "logs"
        // shows that mounting moved it.
        query.AddRoutes(*s.server, "/log");
        operation.AddRoutes(*s.server, "/log");
    }

    HttpAnswer Post(const std::string& uri) const { return ParseAnswer(HttpRequest(s.Port(), "POST", uri)); }
    std::string Log() const { return ReadFile(logFile); }

    Oru::Testing::TemporaryFolder root{"log-operation"};
    const fs::path folder = root.Path() / "logs";
    const fs::path logFile = folder / "app.log";
    FileQuery files{nullptr, s.factory, (root.Path() / "default").string()};
    oru::logging::impl_log4cplus::Log4CPlusLogger backEnd = Oru::Testing::BackEndLogger();
    LogQuery query{&backEnd, s.factory, files};
    LogOperation operation{&backEnd, s.factory, query};
};

// The text is URL-decoded ('+' stays) and logged at the route's level; a
// peer's line breaks and control characters cannot start a log line of their own.
TEST_F(LogOperationTest, TextsAreLoggedAtTheirLevel)
{
    // A missing query still logs an empty line. CR, LF and tab become the two characters of their
    // escapes, while 0x07 and 0x7F become \x07 and \x7F. A quote, a backslash and the two UTF-8
    // bytes of the accented letter pass through unchanged.
    const struct
    {
        const char* uri;
        const char* logged;
    } cases[] = {
        {"/log/info?Test%20start", "Test start\n"},
        {"/log/info?a+b", "a+b\n"},
        {"/log/debug?debugged", "debugged\n"},
        {"/log/trace?traced", "traced\n"},
        {"/log/info", "\n"},
        {"/log/info?one%0D%0AINFO%20-%20forged", "one\\r\\nINFO - forged\n"},
        {"/log/info?tab%09bell%07del%7F", "tab\\tbell\\x07del\\x7F\n"},
        {"/log/info?caf%C3%A9%22%5C", "caf\xC3\xA9\"\\\n"},
    };
    std::string expected;
    for (const auto& c : cases) {
        const HttpAnswer answer = Post(c.uri);
        EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << c.uri;
        EXPECT_EQ("text/plain", Oru::Testing::ContentType(answer)) << c.uri;
        EXPECT_EQ("", answer.body) << c.uri;
        // The expected text grows with each case and is compared with the whole file, so a second
        // line or a changed earlier line fails too.
        expected += c.logged;
        EXPECT_EQ(expected, Log()) << c.uri;
    }
}

TEST_F(LogOperationTest, BelowTheLevelNothingIsLogged)
{
    // A message below the level is dropped by the logger, not refused by the route, so the client
    // still gets 200.
    backEnd.SetLevel(Level::Info);
    EXPECT_EQ("HTTP/1.1 200 OK", Post("/log/debug?hidden").statusLine);
    EXPECT_EQ("HTTP/1.1 200 OK", Post("/log/trace?hidden").statusLine);
    EXPECT_EQ("", Log());
}

// The file is emptied in place: the appender that holds it open writes on into it.
TEST_F(LogOperationTest, ClearEmptiesTheLogInPlace)
{
    backEnd.Log(Level::Info, "before", __FILE__, __LINE__);
    const HttpAnswer cleared = Post("/log/clear");
    EXPECT_EQ("HTTP/1.1 200 OK", cleared.statusLine);
    EXPECT_EQ("text/plain", Oru::Testing::ContentType(cleared));
    EXPECT_EQ(logFile.string() + " deleted", cleared.body);
    // A cleared log holds a single dot rather than nothing, which is why /log/current then answers
    // 1.
    EXPECT_EQ(".", Log());
    EXPECT_EQ("1", s.GetAnswer("/log/current").body);
    // "before\n" took 7 bytes. An appender still writing at offset 7 would leave a gap after the
    // dot, and one whose file had been replaced would not show up here at all. ".after\n" rules
    // out both.
    EXPECT_EQ("HTTP/1.1 200 OK", Post("/log/info?after").statusLine);
    EXPECT_EQ(".after\n", Log());
}

TEST_F(LogOperationTest, ClearOfANamedLog)
{
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // request is sent.
    std::ofstream(folder / "other.log") << "old\n";
    EXPECT_EQ((folder / "other.log").string() + " deleted", Post("/log/clear?other").body);
    EXPECT_EQ(".", ReadFile(folder / "other.log"));
}

// The name is not decoded; what cannot be emptied is answered 400 in plain text.
TEST_F(LogOperationTest, ClearRefusals)
{
    // A folder with a log's name exists but cannot be emptied like a file, which gives a refusal
    // different from the missing one.
    fs::create_directories(folder / "dir.log");
    for (const char* name : {"missing", "a%2Eb", "dir"}) {
        const HttpAnswer answer = Post(std::string("/log/clear?") + name);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << name;
        EXPECT_EQ("text/plain", Oru::Testing::ContentType(answer)) << name;
        EXPECT_EQ("Cannot remove file " + (folder / (std::string(name) + ".log")).string(), answer.body) << name;
    }
    // Although clear does not decode names, an escaped slash after ".." is caught by the name
    // check. The answer is then the precondition's error and not the "Cannot remove file" text.
    const HttpAnswer outside = Post("/log/clear?..%2Fx");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", outside.statusLine);
    EXPECT_EQ(0u, Oru::Testing::ErrorMessage(outside).find("PreCondition allowed Refused file name "));
}

TEST(LogOperationNoLoggerTest, RoutesAnswerWithoutALogger)
{
    Oru::Testing::WebServerUnderTest s;
    Oru::Testing::TemporaryFolder root{"log-operation-none"};
    FileQuery files{nullptr, s.factory, root.Path().string()};
    LogQuery query{nullptr, s.factory, files};
    LogOperation operation{nullptr, s.factory, query};
    // The query is needed to build the operation but is not mounted, so the routes under test here
    // are the operation's own.
    operation.AddRoutes(*s.server, "/log");
    for (const char* route : {"/log/info?x", "/log/debug?x", "/log/trace?x"}) {
        const HttpAnswer answer = ParseAnswer(HttpRequest(s.Port(), "POST", route));
        EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << route;
        EXPECT_EQ("", answer.body) << route;
    }
    operation.Remove(*s.server, "/log");
    for (const char* uri : {"/log/clear", "/log/info", "/log/debug", "/log/trace"})
        EXPECT_FALSE(s.server->HasUri(uri)) << uri;
}

} // namespace
