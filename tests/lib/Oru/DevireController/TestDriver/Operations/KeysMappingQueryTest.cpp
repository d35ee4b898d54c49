// The key-mapping route on a loopback server, with and without its file.
#include "Oru/DevireController/TestDriver/Operations/KeysMappingQuery.h"

#include "support/FakePanel.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/TestDriver/Operations/Modules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace Oru::DevireController;
using Oru::Testing::HttpAnswer;
using ::testing::Contains;
using ::testing::HasSubstr;

// Serves a key-mapping file from a temporary folder over a loopback server and compares the
// answers with the text written. Each test writes the file first, if it wants one, and then calls
// AddRoutes, which reads it; only after that does a GET show the content. Text that does not pass
// as a JSON object still gets a route, but one that answers with an error.
class KeysMappingQueryTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void Write(const std::string& text) const
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
    }

    HttpAnswer Get() const { return s.GetAnswer("/controller/keysMapping"); }

    Oru::Testing::TemporaryFolder folder{"keys-mapping"};
    // The path is built from the folder and handed to the query, so the three have to be declared
    // in this order. No file exists there until a test calls Write.
    const std::string path = (folder.Path() / "devire-key-mapping.json").string();
    Oru::Testing::RecordingLogger logger;
    Oru::Testing::FakePanel panel;
    Modules modules{panel.controller};
    KeysMappingQuery query{&logger, s.factory, modules, path};
};

} // namespace

TEST(KeysMappingQueryDefaultsTest, DefaultFile)
{
    EXPECT_STREQ("/usr/share/config/devire-key-mapping.json", KeysMappingQuery::DefaultFilePath);
}

TEST_F(KeysMappingQueryTest, ServesTheFileUnchanged)
{
    // The tab, the uneven blanks and the accented letter would not all survive parsing and writing
    // again, so equality shows that the bytes are passed on as they are.
    const std::string text = "{\n\t\"Menu\" : [ \"F1\", \"S2\" ],\n  \"k\u00e9y\": 1\n}";
    Write(text);
    query.AddRoutes(*s.server, "/controller");
    const HttpAnswer answer = Get();
    EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine);
    EXPECT_THAT(answer.headers, Contains("Content-Type: application/json"));
    EXPECT_EQ(text, answer.body);
    EXPECT_TRUE(logger.Records().empty());
}

TEST_F(KeysMappingQueryTest, MissingFileAnswersTheJsonError)
{
    query.AddRoutes(*s.server, "/controller");
    const HttpAnswer answer = Get();
    EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine);
    // A missing file counts as empty text, whose length 0 is below the 2 that the shortest object,
    // "{}", needs.
    EXPECT_THAT(answer.body, HasSubstr("\"message\": \"PreCondition length >= 2 body cannot be empty\""));
}

TEST_F(KeysMappingQueryTest, TextThatIsNoObjectAnswersTheJsonError)
{
    // Empty text, an array, words after the closing brace and a letter before the opening one are
    // each refused. AddRoutes runs again in every pass because the file is read only there.
    for (const char* text : {"", "[1, 2]", "{\"a\": 1} trailing", "x{}"}) {
        Write(text);
        query.AddRoutes(*s.server, "/controller");
        const HttpAnswer answer = Get();
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << text;
        EXPECT_THAT(answer.body, HasSubstr("\"_type\": \"Error\"")) << text;
    }
}

// The file is read when the routes are added, not per request.
TEST_F(KeysMappingQueryTest, LaterChangesWaitForTheNextAddRoutes)
{
    Write("{\"old\": 1}");
    query.AddRoutes(*s.server, "/controller");
    Write("{\"new\": 2}\n");
    // The file already holds the new text, but the route still answers with what was read earlier.
    // A line break after the closing brace is accepted and kept, as the next answer shows.
    EXPECT_EQ("{\"old\": 1}", Get().body);
    query.AddRoutes(*s.server, "/controller");
    EXPECT_EQ("{\"new\": 2}\n", Get().body);
    // A file that went away empties the text.
    std::remove(path.c_str());
    query.AddRoutes(*s.server, "/controller");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", Get().statusLine);
}

TEST_F(KeysMappingQueryTest, RoutesUnderThePrefixAndRemoval)
{
    Write("{}");
    // An empty prefix puts the route directly under the root, and Remove needs the same prefix to
    // find it again.
    query.AddRoutes(*s.server, "");
    EXPECT_TRUE(s.server->HasUri("/keysMapping"));
    EXPECT_EQ("{}", s.GetAnswer("/keysMapping").body);
    query.Remove(*s.server, "");
    EXPECT_FALSE(s.server->HasUri("/keysMapping"));
}
