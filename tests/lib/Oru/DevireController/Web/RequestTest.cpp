// Request information and bodies as route handlers read them from real requests.
#include "Oru/DevireController/Web/Request.h"

#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Web/DecodeUrl.h"

#include "support/LoopbackHttpClient.h"
#include "support/WebServerUnderTest.h"

#include <civetweb.h>
#include <json/json.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Oru::DevireController::Communication;
using Oru::Testing::HttpAnswer;
using Oru::Testing::HttpExchange;
using Oru::Testing::HttpRequest;
using Oru::Testing::LoopbackSocket;
using Oru::Testing::ParseAnswer;

namespace {

// Echoes the body it read as "<size>:<bytes>", and the query and client address.
class RequestTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        // The handlers keep a reference to this factory, so it must outlive the routes registered
        // here.
        const ResponseFactory& f = s.factory;
        s.server->AddPostHandler("/echo", [&f](IConnection& c) {
            // The size in front of the bytes exposes a lost tail or added padding, also for bodies
            // with unprintable content.
            const std::string body = GetBody(c);
            return f.CreateSuccess(c, std::to_string(body.size()) + ":" + body, "text/plain");
        });
        s.server->AddGetHandler("/info", [&f](IConnection& c) {
            const RequestInfo& info = GetInfo(c);
            // civetweb leaves the query string null when the address has no question mark, and
            // building a std::string from null is undefined.
            const std::string query = info.query_string == nullptr ? "(none)" : info.query_string;
            return f.CreateSuccess(c, query + "|" + info.remote_addr + "|" + std::to_string(info.content_length),
                                   "text/plain");
        });
    }

    // Has to run before the first request to these two routes. The brackets make an empty query
    // visible as [].
    void AddQueryRoutes()
    {
        const ResponseFactory& f = s.factory;
        s.server->AddGetHandler("/raw", [&f](IConnection& c) {
            return f.CreateSuccess(c, "[" + GetQuery(c) + "]", "text/plain");
        });
        s.server->AddGetHandler("/decoded", [&f](IConnection& c) {
            return f.CreateSuccess(c, "[" + GetDecodedQuery(c) + "]", "text/plain");
        });
    }

    // Takes the request as raw text, for headers that must be written out exactly, such as a POST
    // without a length.
    std::string Echo(const std::string& rawRequest) const { return ParseAnswer(HttpExchange(s.Port(), rawRequest)).body; }
};

TEST_F(RequestTest, BodyIsReadWhole)
{
    EXPECT_EQ(ParseAnswer(HttpRequest(s.Port(), "POST", "/echo", "hello")).body, "5:hello");
    // The explicit length keeps the NUL in the second position. A body handled as a C string would
    // come back as 1:a instead of all five bytes.
    const std::string binary("a\0b\r\n", 5);
    EXPECT_EQ(ParseAnswer(HttpRequest(s.Port(), "POST", "/echo", binary)).body, "5:" + binary);
    // Larger than one read of civetweb's buffer.
    const std::string large(300000, 'x');
    EXPECT_EQ(ParseAnswer(HttpRequest(s.Port(), "POST", "/echo", large)).body, "300000:" + large);
}

TEST_F(RequestTest, NoBodyIsEmpty)
{
    // An announced length of zero and a missing length must give the same empty body.
    EXPECT_EQ(ParseAnswer(HttpRequest(s.Port(), "POST", "/echo", "")).body, "0:");
    // A POST that announces no length.
    EXPECT_EQ(Echo("POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"), "0:");
}

// A client that sends less than it announced gets the bytes that arrived, no zero padding.
TEST_F(RequestTest, ShortBodyKeepsOnlyTheBytesThatArrived)
{
    LoopbackSocket socket(s.Port());
    // Announces 10 bytes but sends 4.
    socket.SendAll("POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 10\r\n\r\nabcd");
    // Closing the sending side tells the server that the other 6 bytes will not come, so its read
    // can end. The receiving side stays open for the answer.
    socket.ShutdownWrite();
    EXPECT_EQ(ParseAnswer(socket.ReceiveAll()).body, "4:abcd");
}

// The announced length is refused before any buffer of that size is made.
TEST_F(RequestTest, BodyAboveOneMebibyteIsRefused)
{
    LoopbackSocket socket(s.Port());
    // 1048577 is 1024 * 1024 + 1, one byte above the limit. No body byte is sent at all, so the
    // refusal can rest on the header alone.
    socket.SendAll("POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 1048577\r\n\r\n");
    socket.ShutdownWrite();
    const HttpAnswer answer = ParseAnswer(socket.ReceiveAll());
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 400 Bad Request");
    // The exception thrown while reading the body reaches the client as a 400 answer with its
    // message in the JSON.
    EXPECT_THAT(answer.body,
                testing::HasSubstr("\"message\": \"PreCondition length <= MaxBodyLength request body too large\""));

    // Exactly the limit, which is still accepted and echoed whole.
    const std::string limit(1024 * 1024, 'y');
    EXPECT_EQ(ParseAnswer(HttpRequest(s.Port(), "POST", "/echo", limit)).body, "1048576:" + limit);
}

TEST_F(RequestTest, InfoCarriesQueryAddressAndLength)
{
    // The query arrives with its escapes intact, and the length is -1 because a GET announces
    // none.
    EXPECT_EQ(ParseAnswer(HttpRequest(s.Port(), "GET", "/info?name=F5-2x5&key=a%20b")).body,
              "name=F5-2x5&key=a%20b|127.0.0.1|-1");
    EXPECT_EQ(ParseAnswer(HttpRequest(s.Port(), "GET", "/info")).body, "(none)|127.0.0.1|-1");
    // Decoding is a separate step on the same text: %20 becomes a space, while the separators stay
    // as they are.
    EXPECT_EQ(DecodeUrl("name=F5-2x5&key=a%20b"), "name=F5-2x5&key=a b");
}

// The raw query keeps its escapes; the decoded one keeps '+'; none and an
// empty query are both empty.
TEST_F(RequestTest, QueryRawAndDecoded)
{
    // The routes are added by this test itself, since SetUp registers just /echo and /info.
    AddQueryRoutes();
    const struct
    {
        const char* uri;
        const char* raw;
        const char* decoded;
    } cases[] = {
        {"?a%20b+c", "[a%20b+c]", "[a b+c]"},
        {"", "[]", "[]"},
        {"?", "[]", "[]"},
        {"?%2C", "[%2C]", "[,]"},
    };
    // Both routes get the same query, so the two columns differ by the decoding alone: %2C stays
    // as it is in one and becomes a comma in the other.
    for (const auto& c : cases) {
        EXPECT_EQ(c.raw, s.GetAnswer(std::string("/raw") + c.uri).body) << c.uri;
        EXPECT_EQ(c.decoded, s.GetAnswer(std::string("/decoded") + c.uri).body) << c.uri;
    }
}

} // namespace
