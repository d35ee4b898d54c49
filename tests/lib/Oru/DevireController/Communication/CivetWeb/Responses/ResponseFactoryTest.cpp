// The responses on the wire: status lines, headers in order, bodies of every kind, and
// the factory's HTML and JSON body checks.
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"

#include "Oru/DevireController/Web/DecodeUrl.h"
#include "Oru/DevireController/Web/Request.h"

#include "support/WebServerUnderTest.h"

#include <civetweb.h>
#include <json/json.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace Oru::DevireController::Communication;
using Oru::Testing::HttpAnswer;
using Oru::Testing::ParseAnswer;
using testing::ElementsAre;

namespace {

// One server for the suite with a route for each response kind; the bodies
// under check arrive URL-encoded in the query.
class ResponseFactoryTest : public Oru::Testing::SharedWebServerTest
{
protected:
    // Runs before each test although the suite shares the server, so the same routes are added
    // repeatedly.
    void SetUp() override
    {
        IWebServer& server = *s.server;
        // The handlers capture this reference by reference, which binds them to the factory itself
        // and not to the local name. They stay valid after SetUp returns for as long as the
        // fixture's factory lives.
        const ResponseFactory& f = s.factory;
        server.AddGetHandler("/ok", [&f](IConnection& c) { return f.CreateSuccess(c, std::string_view("OK"), "text/plain"); });
        server.AddGetHandler("/working", [&f](IConnection& c) { return f.CreateWorking(c, "7", "text/plain"); });
        server.AddGetHandler("/failure", [&f](IConnection& c) {
            return f.CreateClientFailure(c, "missing", "text/plain", 404);
        });
        server.AddGetHandler("/stream", [&f](IConnection& c) {
            std::ostringstream os;
            os << "abcdef";
            // Moves the put position back without shortening the text: the stream still holds
            // "abcdef", but only the 3 characters before the position, "abc", belong to the body.
            os.seekp(3);
            // The cast selects the overload for streams. The stream is gone when the handler
            // returns, so its text has to be used during this call.
            return f.CreateSuccess(c, static_cast<std::ostream&>(os), "text/plain");
        });
        server.AddGetHandler("/vector", [&f](IConnection& c) {
            return f.CreateSuccess(c, std::vector<char>{'a', '\0', 'b'}, "application/x-test");
        });
        server.AddGetHandler("/empty", [&f](IConnection& c) { return f.CreateSuccess(c, std::vector<char>(), "text/plain"); });
        server.AddGetHandler("/bmp", [&f](IConnection& c) {
            const char data[10] = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8};
            return f.CreateBmp(c, data, sizeof(data));
        });
        server.AddGetHandler("/png", [&f](IConnection& c) { return f.CreatePng(c, "P", 1); });
        server.AddGetHandler("/jpeg", [&f](IConnection& c) { return f.CreateJpeg(c, "J", 1); });
        // No data at all: a null pointer is acceptable together with a size of 0.
        server.AddGetHandler("/binary", [&f](IConnection& c) { return f.CreateBinarySuccess(c, nullptr, 0, ""); });
        server.AddGetHandler("/html", [&f](IConnection& c) { return f.CreateHtmlSuccess(c, Query(c)); });
        server.AddGetHandler("/json", [&f](IConnection& c) { return f.CreateJsonSuccess(c, Query(c)); });
    }

    static std::string Query(IConnection& c)
    {
        // The pointer is null when the address has no query. That and an empty query both give an
        // empty body, which is how "/html?" and "/json?" reach the checks for empty input.
        const char* query = GetInfo(c).query_string;
        return query == nullptr || *query == '\0' ? std::string() : DecodeUrl(query);
    }

    static std::string Encode(const std::string& text)
    {
        static const char* const hex = "0123456789ABCDEF";
        std::string encoded;
        // Each byte is encoded, letters included, so no space, line feed or reserved character
        // stands raw in the request: '<' is 0x3C and becomes %3C. The unsigned type matters,
        // because a negative char would index outside the digit table.
        for (const unsigned char c : text)
            encoded += std::string("%") + hex[c >> 4] + hex[c & 15];
        return encoded;
    }

    std::string Raw(const std::string& uri) const { return s.Get(uri); }
};

TEST_F(ResponseFactoryTest, SuccessWritesStatusHeadersAndBody)
{
    // Comparing the raw answer pins the order of the headers and the blank line before the body,
    // which a check of single headers would miss.
    EXPECT_EQ(Raw("/ok"), "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                          "Content-Length: 2\r\n\r\nOK");
}

TEST_F(ResponseFactoryTest, WorkingAndFailureKinds)
{
    EXPECT_EQ(Raw("/working"), "HTTP/1.1 202 Working\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                               "Content-Length: 1\r\n\r\n7");
    // The reason stays "Bad Request" whatever the status.
    EXPECT_EQ(Raw("/failure"), "HTTP/1.1 404 Bad Request\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                               "Content-Length: 7\r\n\r\nmissing");
}

TEST_F(ResponseFactoryTest, StreamBodyIsTheTextUpToThePutPosition)
{
    EXPECT_EQ(ParseAnswer(Raw("/stream")).body, "abc");
}

TEST_F(ResponseFactoryTest, VectorBodiesKeepZeroBytes)
{
    const HttpAnswer answer = ParseAnswer(Raw("/vector"));
    EXPECT_THAT(answer.headers, ElementsAre("Content-Type: application/x-test", "Connection: close",
                                            "Content-Length: 3"));
    // The explicit length keeps the zero and the 'b'; without it the string would end after the
    // 'a'.
    EXPECT_EQ(answer.body, std::string("a\0b", 3));
}

TEST_F(ResponseFactoryTest, EmptyBodySendsLengthZero)
{
    EXPECT_EQ(Raw("/empty"), "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                             "Content-Length: 0\r\n\r\n");
}

TEST_F(ResponseFactoryTest, BinaryBodiesEndWithCarriageReturnLineFeedAndZero)
{
    const HttpAnswer bmp = ParseAnswer(Raw("/bmp"));
    // 10 image bytes and the 3 closing bytes make 13, so the announced length includes the ending.
    EXPECT_THAT(bmp.headers, ElementsAre("Content-Type: image/bmp", "Connection: close", "Content-Length: 13"));
    // The 8 is written in hex because \8 is no octal escape. The length of 13 keeps the final zero
    // in the expected string.
    EXPECT_EQ(bmp.body, std::string("BM\1\2\3\4\5\6\7\x08\r\n\0", 13));
    EXPECT_EQ(ParseAnswer(Raw("/png")).headers.front(), "Content-Type: image/png");
    EXPECT_EQ(ParseAnswer(Raw("/png")).body, std::string("P\r\n\0", 4));
    EXPECT_EQ(ParseAnswer(Raw("/jpeg")).headers.front(), "Content-Type: image/jpeg");
    // Even without data the closing bytes are sent, which accounts for the length of 3.
    const HttpAnswer binary = ParseAnswer(Raw("/binary"));
    EXPECT_THAT(binary.headers, ElementsAre("Content-Type: application/octet-stream", "Connection: close",
                                            "Content-Length: 3"));
}

struct BodyCase
{
    std::string body;
    const char* error; // nullptr when accepted
};

TEST_F(ResponseFactoryTest, HtmlBodyChecks)
{
    // Only the first and last characters count, so an unclosed "<p>" is accepted. A final line
    // feed is refused here, whereas the JSON check allows one.
    const BodyCase cases[] = {
        {"<p>", nullptr},
        {"<html></html>", nullptr},
        {"", "PreCondition !body.empty()"},
        {"p>", "PreCondition body.front() == '<'"},
        {"<p", "PreCondition body.back() == '>'"},
        {"<p>\n", "PreCondition body.back() == '>'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const HttpAnswer answer = ParseAnswer(Raw("/html?" + Encode(c.body)));
        if (c.error == nullptr) {
            EXPECT_EQ(answer.statusLine, "HTTP/1.1 200 OK");
            EXPECT_EQ(answer.headers.front(), "Content-Type: text/html");
            EXPECT_EQ(answer.body, c.body);
        } else {
            EXPECT_EQ(answer.statusLine, "HTTP/1.1 400 Bad Request");
            // Including both quotes in the search makes it match the entire message and not just a
            // part of it.
            EXPECT_THAT(answer.body, testing::HasSubstr(std::string("\"message\": \"") + c.error + "\""));
        }
    }
}

TEST_F(ResponseFactoryTest, JsonBodyChecks)
{
    // The closing brace may be the last or the second to last character. "{}\n" has length 3 and a
    // brace at index 1, so it passes; "{}  " has length 4 and blanks at 3 and 2, so it fails. The
    // length is tested first, since length - 2 would lie before the start of "{". What stands
    // between the braces is not examined by these cases.
    const BodyCase cases[] = {
        {"{}", nullptr},
        {"{}\n", nullptr},
        {"{} ", nullptr},
        {"{\"a\": 1}", nullptr},
        {"{}  ", "PreCondition body[length - 1] == '}' || body[length - 2] == '}'"},
        {"{", "PreCondition length >= 2 body cannot be empty"},
        {"", "PreCondition length >= 2 body cannot be empty"},
        {"[]", "PreCondition body.front() == '{'"},
        {" {}", "PreCondition body.front() == '{'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const HttpAnswer answer = ParseAnswer(Raw("/json?" + Encode(c.body)));
        if (c.error == nullptr) {
            EXPECT_EQ(answer.statusLine, "HTTP/1.1 200 OK");
            EXPECT_EQ(answer.headers.front(), "Content-Type: application/json");
            // A tolerated trailing blank or line feed is sent along, not trimmed.
            EXPECT_EQ(answer.body, c.body);
        } else {
            EXPECT_EQ(answer.statusLine, "HTTP/1.1 400 Bad Request");
            EXPECT_THAT(answer.body, testing::HasSubstr(std::string("\"message\": \"") + c.error + "\""));
        }
    }
}

} // namespace
