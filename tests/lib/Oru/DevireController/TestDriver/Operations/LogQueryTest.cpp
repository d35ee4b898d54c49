// The log routes on a loopback server over the back end's file appender in a temporary folder, and over the defaults.
#include "Oru/DevireController/TestDriver/Operations/LogQuery.h"

#include "support/FileLogBackEnd.h"
#include "support/RecordingLogger.h"
#include "support/RouteAnswers.h"
#include "support/TemporaryFolder.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/TestDriver/Operations/FileQuery.h"
#include "Oru/Wy/Core/Exception.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Oru::DevireController::FileQuery;
using Oru::DevireController::LogQuery;
using Oru::Testing::HttpAnswer;
namespace fs = std::filesystem;
using PreCondition = Oru::Wy::Core::Exception::PreCondition;

// Checks how log names, byte offsets and line counts in a request turn into a file and a part of
// its text. Tests either write files into the default folder and mount without a logger, or
// configure the file appender and mount on the back end, which moves files to the appender's
// folder. Requests then go through the shared server, while some tests call query directly, where
// absolute paths are allowed. Write makes the parent folders and closes its temporary stream
// before it returns, and binary mode keeps sizes equal to the bytes given, on which the offsets
// rely.
void Write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lines "line 1\n" to "line <count>\n".
std::string Lines(int from, int to)
{
    std::string text;
    for (int k = from; k <= to; ++k)
        text += "line " + std::to_string(k) + "\n";
    return text;
}

// The log folder's file group starts in the default folder; the back end
// writes into another folder, where mounting moves the group.
class LogQueryTest : public Oru::Testing::SharedWebServerTest
{
protected:
    // Mounting again replaces the previous query, so a test that mounts more than once takes the
    // old routes off the server first.
    void Mount(Oru::DevireController::ILogger* logger)
    {
        query = std::make_unique<LogQuery>(logger, s.factory, files);
        query->AddRoutes(*s.server, "/log");
    }

    // The appender has to be configured before mounting, since mounting is when its file is looked
    // up.
    void MountOnFileLog()
    {
        fs::create_directories(appenderFolder);
        Oru::Testing::ConfigureFileLog(appenderFile.string());
        Mount(&backEnd);
    }

    HttpAnswer Get(const std::string& uri) const { return s.GetAnswer(uri); }

    Oru::Testing::TemporaryFolder root{"log-query"};
    const fs::path defaultFolder = root.Path() / "default";
    const fs::path appenderFolder = root.Path() / "appender";
    const fs::path appenderFile = appenderFolder / "app.log";
    // Declared before query, so that it outlives the query built on it.
    FileQuery files{nullptr, s.factory, defaultFolder.string()};
    oru::logging::impl_log4cplus::Log4CPlusLogger backEnd = Oru::Testing::BackEndLogger();
    std::unique_ptr<LogQuery> query;
};

TEST_F(LogQueryTest, MountingMovesToTheAppendersFile)
{
    MountOnFileLog();
    // The folder is cut from the appender's path with its slash kept, unlike the default folder,
    // which stays as it was given.
    EXPECT_EQ(appenderFolder.string() + "/", files.Directory());
    EXPECT_EQ(appenderFile.string(), query->FilePath(""));
    backEnd.Log(oru::logging::ILogger::Info, "hello", __FILE__, __LINE__);
    const HttpAnswer current = Get("/log/current");
    EXPECT_EQ("HTTP/1.1 200 OK", current.statusLine);
    EXPECT_EQ("text/plain", Oru::Testing::ContentType(current));
    // "hello\n" is 6 bytes: the route answers the file's size, which a client can use as its next
    // begin offset.
    EXPECT_EQ("6", current.body);
    EXPECT_EQ("hello\n", Get("/log").body);
    EXPECT_EQ("hello\n", Get("/log/tail").body);
}

// Without the back end's logger, or without a file appender, the defaults stay.
TEST_F(LogQueryTest, DefaultsWithoutAFileAppender)
{
    Write(defaultFolder / "devire.all.log", Lines(1, 3));
    Oru::Testing::RecordingLogger other;
    // The casts give the three elements one type. A braced list of nullptr and two different
    // logger pointers has no common type for the loop to deduce.
    for (Oru::DevireController::ILogger* logger : {static_cast<Oru::DevireController::ILogger*>(nullptr),
                                                   static_cast<Oru::DevireController::ILogger*>(&other),
                                                   static_cast<Oru::DevireController::ILogger*>(&backEnd)}) {
        Mount(logger);
        EXPECT_EQ(defaultFolder.string(), files.Directory());
        EXPECT_EQ((defaultFolder / "devire.all.log").string(), query->FilePath(""));
        EXPECT_EQ("21", Get("/log/current").body);
        // The next pass mounts under the same prefix, so these routes have to go before their
        // query is replaced.
        query->Remove(*s.server, "/log");
    }
}

// A bare file name leaves the folder empty: names resolve against the working folder.
TEST_F(LogQueryTest, BareAppenderFileUsesTheWorkingFolder)
{
    fs::create_directories(appenderFolder);
    // The test stops here if the folder cannot be entered, because bare.log would otherwise be
    // written wherever the run was started.
    ASSERT_EQ(0, ::chdir(appenderFolder.c_str()));
    Oru::Testing::ConfigureFileLog("bare.log");
    Mount(&backEnd);
    EXPECT_EQ("", files.Directory());
    EXPECT_EQ("bare.log", query->FilePath(""));
    backEnd.Log(oru::logging::ILogger::Info, "x", __FILE__, __LINE__);
    EXPECT_EQ("2", Get("/log/current").body);
}

TEST_F(LogQueryTest, FileNames)
{
    Mount(nullptr);
    // An empty name stands for the default log. The suffix is added unless the name already ends
    // in exactly ".log": letter case counts, so x.LOG becomes x.LOG.log, and another extension is
    // kept in front of it.
    const struct
    {
        const char* name;
        const char* fileName;
    } cases[] = {
        {"", "devire.all.log"}, {"app", "app.log"},         {"app.log", "app.log"},
        {"app.txt", "app.txt.log"}, {"x.LOG", "x.LOG.log"}, {"sub/app", "sub/app.log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fileName, query->FileName(c.name)) << c.name;
    // Escaped dots and slashes are refused like plain ones, and so is a path that enters a folder
    // first and then climbs out above the start.
    for (const char* refused : {"/etc/passwd", "../x", "sub/../../x", "%2e%2e/x", "..%2fx"})
        EXPECT_THROW(query->FileName(refused), PreCondition) << refused;
    // The explicit length keeps the zero byte in the name; built from the literal alone, the
    // string would end after "a".
    EXPECT_THROW(query->FileName(std::string("a\0b", 3)), PreCondition);
    // With an empty default name, nothing is left but the suffix.
    LogQuery unnamed{nullptr, s.factory, files, ""};
    EXPECT_EQ(".log", unnamed.FileName(""));
}

// In-process, an absolute path is measured and read as it is, where a
// request with the same name is refused.
TEST_F(LogQueryTest, InProcessAbsolutePath)
{
    const fs::path elsewhere = root.Path() / "elsewhere" / "markers.txt";
    Write(elsewhere, Lines(1, 2));
    Write(defaultFolder / "devire.all.log", Lines(1, 3));
    Mount(nullptr);
    // Two lines of 7 bytes give 14. The path is used without a .log suffix, so markers.txt itself
    // is measured.
    EXPECT_EQ(14, query->Current(elsewhere.string()));
    EXPECT_EQ("line 2\n", query->Content(elsewhere.string(), 7, 14));
    EXPECT_EQ(21, query->Current(""));
    // An end of 0 means up to the end of the file: bytes 14 to 21 are the third line.
    EXPECT_EQ("line 3\n", query->Content("devire.all", 14, 0));
    // The allowance covers absolute paths; a relative one that climbs out of the folder is refused
    // in-process as well.
    EXPECT_THROW(query->Current("../elsewhere/markers.txt"), PreCondition);
    for (const std::string route : {"/log/current?", "/log?"})
        EXPECT_EQ("HTTP/1.1 400 Bad Request", Get(route + elsewhere.string()).statusLine) << route;
}

TEST_F(LogQueryTest, RoutesAndTheirQueries)
{
    Write(defaultFolder / "devire.all.log", Lines(1, 60));
    Write(defaultFolder / "app.log", Lines(1, 12));
    // A log whose name looks like a negative number, for the tail case that must read "-5" as a
    // name and not as a count.
    Write(defaultFolder / "-5.log", Lines(1, 12));
    Write(defaultFolder / "x.txt", "not a log");
    Mount(nullptr);
    const std::string all = Lines(1, 60);
    const struct
    {
        const char* uri;
        std::string body;
    } cases[] = {
        {"/log/current?app", "87"},
        {"/log/current?%61pp", "87"},
        {"/log/current?app.log", "87"},
        {"/log/tail?50", Lines(11, 60)},
        {"/log/tail?app,2", Lines(11, 12)},
        {"/log/tail?app", Lines(3, 12)},
        {"/log/tail?-5", Lines(3, 12)},
        {"/log/tail?,3", Lines(58, 60)},
        {"/log/tail?,", Lines(51, 60)},
        {"/log/tail?%61pp,1", Lines(12, 12)},
        {"/log/content?,100", all.substr(100)},
        {"/log?,100,107", all.substr(100, 7)},
        {"/log?app", Lines(1, 12)},
        {"/log?app,0,6", "line 1"},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Get(c.uri);
        EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << c.uri;
        EXPECT_EQ("text/plain", Oru::Testing::ContentType(answer)) << c.uri;
        EXPECT_EQ(c.body, answer.body) << c.uri;
    }
}

TEST_F(LogQueryTest, RefusedRequests)
{
    Write(defaultFolder / "devire.all.log", Lines(1, 3));
    Mount(nullptr);
    // The log is 21 bytes, so a begin of 22 lies past its end and is reported as a rollover. "-1"
    // parses as a number and then fails the range check, while "x" fails in the parser. In a tail
    // query a lone comma means the default count, but the empty field in ",,3" is parsed and
    // refused.
    const struct
    {
        const char* uri;
        std::string message;
    } cases[] = {
        {"/log/current?none", "PreCondition file File " + (defaultFolder / "none.log").string() + " doesn't exist"},
        {"/log?,-1", "PreCondition begin >= 0"},
        {"/log?,22", "PreCondition begin <= capacity rolling occured"},
        {"/log/content?,x", "PreCondition isdigit(first) || first == '-' x"},
        {"/log/tail?,x", "PreCondition isdigit(first) || first == '-' x"},
        {"/log/tail?,,3", "PreCondition !text.empty()"},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Get(c.uri);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << c.uri;
        EXPECT_EQ(c.message, Oru::Testing::ErrorMessage(answer)) << c.uri;
    }
    // Each route makes the name check itself, so each is tried with every name. Just the start of
    // the message is compared, as the rest depends on the name.
    for (const std::string route : {"/log/current?", "/log?", "/log/content?", "/log/tail?"}) {
        for (const char* name : {"%2Fetc%2Fpasswd", "..%2Fx", "%2e%2e/x,3", "sub/../../x"}) {
            const HttpAnswer answer = Get(route + name);
            EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << route << name;
            EXPECT_EQ(0u, Oru::Testing::ErrorMessage(answer).find("PreCondition allowed Refused file name "))
                << route << name;
        }
    }
}

// A follower that reads by offsets learns that the file was rolled over.
TEST_F(LogQueryTest, RolloverShrinksTheFile)
{
    MountOnFileLog();
    // 99 characters and a newline make 100 bytes a record, so 2000 records fill exactly 200000
    // bytes without a rollover.
    const std::string record(99, 'r');
    for (int k = 0; k < 2000; ++k)
        backEnd.Log(oru::logging::ILogger::Info, record, __FILE__, __LINE__);
    const std::string before = Get("/log/current").body;
    EXPECT_EQ("200000", before);
    // Another 100 records add 10000 bytes. A file that had not rolled over would now hold 210000,
    // so a size below 200000 proves that a new one was begun, and the old offset lies past its
    // end.
    for (int k = 0; k < 100; ++k)
        backEnd.Log(oru::logging::ILogger::Info, record, __FILE__, __LINE__);
    EXPECT_LT(std::stoll(Get("/log/current").body), 200000);
    EXPECT_EQ("PreCondition begin <= capacity rolling occured", Oru::Testing::ErrorMessage(Get("/log?," + before)));
}

} // namespace
