// Web-socket routes end to end over loopback: greeting, broadcasts, client data, closing,
// and routes that are replaced or removed while clients are connected.
#include "Oru/DevireController/Communication/CivetWeb/WebSocketHandler.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/Wy/Core/Exception.h"

#include "support/LoopbackWebSocketClient.h"
#include "support/WebServerUnderTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

using namespace Oru::DevireController::Communication;
using Oru::Testing::Eventually;
using Oru::Testing::LoopbackWebSocketClient;
using Oru::Testing::WebServerUnderTest;

namespace {

const std::string Events = "/controller/events";

// Connects and checks that the greeting comes first.
void ConnectGreeted(LoopbackWebSocketClient& client, int port, const std::string& uri = Events)
{
    ASSERT_TRUE(client.Connect(port, uri)) << client.HandshakeAnswer();
    const auto greeting = client.Read();
    ASSERT_TRUE(greeting.has_value());
    EXPECT_EQ(greeting->opcode, 1);
    EXPECT_EQ(greeting->payload, "Devire Websocket ready");
}

class WebSocketHandlerTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        s.server->AddWebSocketHandler(Events, [this](IConnection&, int bits, char* data, size_t length) {
            std::lock_guard<std::mutex> lock(_mutex);
            _received.emplace_back(bits & 0x0f, std::string(data, length));
            return std::string(data, length) != "bye";
        });
    }

    void ConnectGreeted(LoopbackWebSocketClient& client, const std::string& uri = Events)
    {
        ::ConnectGreeted(client, s.Port(), uri);
    }

    std::vector<std::pair<int, std::string>> Received()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _received;
    }

    size_t CountLogged(const std::string& prefix) const
    {
        const auto messages = s.logger.Messages();
        return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& m) {
            return m.rfind(prefix, 0) == 0;
        }));
    }

    // The route's callback writes these from civetweb's workers until the
    // shared server's clear in TearDown has ended the handler.
    std::mutex _mutex;
    std::vector<std::pair<int, std::string>> _received;
};

TEST_F(WebSocketHandlerTest, GreetingFirstThenTextAndBinaryBroadcasts)
{
    LoopbackWebSocketClient first;
    LoopbackWebSocketClient second;
    ConnectGreeted(first);
    ConnectGreeted(second);

    s.server->WebSocket().Send(Events, "{\"ticket\": 1}");
    const char binary[] = {0, 1, 2, '\xff'};
    s.server->WebSocket(Events).SendBinary(binary, sizeof(binary));
    const std::string large(70000, 'L');
    s.server->WebSocket(Events).Send(large);

    for (auto* client : {&first, &second}) {
        const auto text = client->Read();
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->opcode, 1);
        EXPECT_EQ(text->payload, "{\"ticket\": 1}");
        const auto bytes = client->Read();
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(bytes->opcode, 2);
        EXPECT_EQ(bytes->payload, std::string(binary, sizeof(binary)));
        const auto big = client->Read();
        ASSERT_TRUE(big.has_value());
        EXPECT_EQ(big->payload, large);
    }
    EXPECT_EQ(CountLogged("WS connected 127.0.0.1"), 2u);
    // The ready line is logged by the worker after it let the client in, so it
    // may trail the client's reads.
    EXPECT_TRUE(Eventually([&] { return CountLogged("WS ready 127.0.0.1") == 2u; }));
}

TEST_F(WebSocketHandlerTest, PingHasAnEmptyPayload)
{
    LoopbackWebSocketClient client;
    ConnectGreeted(client);
    s.server->WebSocket(Events).Ping();
    const auto ping = client.Read();
    ASSERT_TRUE(ping.has_value());
    EXPECT_EQ(ping->opcode, 9);
    EXPECT_EQ(ping->payload, "");
}

TEST_F(WebSocketHandlerTest, BroadcastsWithoutClientsOrRouteDoNothing)
{
    s.server->WebSocket().Send(Events, "nobody");
    s.server->WebSocket().Send("/unknown", "nobody");
    s.server->WebSocket(Events).Ping();
    LoopbackWebSocketClient client;
    ConnectGreeted(client);
    s.server->WebSocket().Send(Events, "after");
    EXPECT_EQ(client.Read()->payload, "after");
}

TEST_F(WebSocketHandlerTest, ClientDataReachesTheCallback)
{
    LoopbackWebSocketClient client;
    ConnectGreeted(client);
    client.SendText("hello");
    client.SendText(std::string(300, 'z'));
    ASSERT_TRUE(Eventually([&] { return Received().size() == 2; }));
    EXPECT_EQ(Received()[0], std::make_pair(1, std::string("hello")));
    EXPECT_EQ(Received()[1].second.size(), 300u);
}

TEST_F(WebSocketHandlerTest, CallbackAnsweringFalseDisconnectsTheClient)
{
    LoopbackWebSocketClient client;
    ConnectGreeted(client);
    client.SendText("bye");
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_TRUE(Eventually([&] { return CountLogged("WS close ") == 1; }));
}

// A throwing data callback must not unwind into civetweb: the client is disconnected.
TEST_F(WebSocketHandlerTest, ThrowingCallbackDisconnectsTheClient)
{
    s.server->AddWebSocketHandler("/throws", [](IConnection&, int, char*, size_t) -> bool {
        throw std::runtime_error("bad frame");
    });
    LoopbackWebSocketClient client;
    ConnectGreeted(client, "/throws");
    client.SendText("x");
    EXPECT_TRUE(client.WaitClosed());
    LoopbackWebSocketClient other;
    ConnectGreeted(other);
}

// A closed client leaves the list: later broadcasts go to the others only, and a
// client that takes its place is greeted before anything else.
TEST_F(WebSocketHandlerTest, ClosedClientsAreNoLongerWrittenTo)
{
    LoopbackWebSocketClient leaving;
    LoopbackWebSocketClient staying;
    ConnectGreeted(leaving);
    ConnectGreeted(staying);
    leaving.SendClose();
    EXPECT_TRUE(leaving.WaitClosed());
    ASSERT_TRUE(Eventually([&] { return CountLogged("WS close ") == 1; }));
    s.server->WebSocket().Send(Events, "one");
    EXPECT_EQ(staying.Read()->payload, "one");

    LoopbackWebSocketClient next;
    ConnectGreeted(next);
    s.server->WebSocket().Send(Events, "two");
    EXPECT_EQ(next.Read()->payload, "two");
    EXPECT_EQ(staying.Read()->payload, "two");
}

TEST_F(WebSocketHandlerTest, RefusesUriWithoutLeadingSlash)
{
    try {
        s.server->AddWebSocketHandler("events", {});
        FAIL() << "accepted";
    } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
        EXPECT_STREQ(e.what(), "PreCondition !uri.empty() && uri[0] == '/'");
    }
    EXPECT_FALSE(s.server->HasWebSocket("events"));
    EXPECT_EQ(CountLogged("WS created"), 2u);
    EXPECT_EQ(CountLogged("WS destructed"), 1u);
}

TEST_F(WebSocketHandlerTest, ListedWithTheirAddress)
{
    std::ostringstream os;
    s.server->PrintWebSocketRoutes(os);
    EXPECT_EQ(os.str(), "WebSocket ws://" + std::string(s.server->GetIpString()) + ":" + std::to_string(s.Port()) +
                            Events + "\n");
}

// A replaced handler keeps serving the clients it greeted until they close; new
// clients and broadcasts go to the new one.
TEST_F(WebSocketHandlerTest, ReplacedHandlerOutlivesItsClients)
{
    LoopbackWebSocketClient old;
    ConnectGreeted(old);
    std::vector<std::string> replacementData;
    std::mutex replacementMutex;
    s.server->AddWebSocketHandler(Events, [&](IConnection&, int, char* data, size_t length) {
        std::lock_guard<std::mutex> lock(replacementMutex);
        replacementData.emplace_back(data, length);
        return true;
    });
    old.SendText("to the old one");
    ASSERT_TRUE(Eventually([&] { return Received().size() == 1; }));

    LoopbackWebSocketClient fresh;
    ConnectGreeted(fresh);
    s.server->WebSocket().Send(Events, "new only");
    EXPECT_EQ(fresh.Read()->payload, "new only");

    old.SendClose();
    EXPECT_TRUE(old.WaitClosed());
    EXPECT_TRUE(Eventually([&] { return CountLogged("WS destructed") == 1; }));
    std::lock_guard<std::mutex> lock(replacementMutex);
    EXPECT_TRUE(replacementData.empty());
}

// A removed route's clients get a close frame ("going away", 1001) and no
// broadcast more, so that they know to connect again.
TEST_F(WebSocketHandlerTest, RemovedRouteRefusesNewClientsAndClosesOldOnes)
{
    LoopbackWebSocketClient client;
    ConnectGreeted(client);
    LoopbackWebSocketClient second;
    ConnectGreeted(second);
    s.server->RemoveWebSocketHandler(Events);
    for (LoopbackWebSocketClient* each : {&client, &second}) {
        const auto close = each->Read();
        ASSERT_TRUE(close);
        EXPECT_EQ(0x8, close->opcode);
        EXPECT_EQ(std::string("\x03\xE9", 2), close->payload);
    }
    s.server->WebSocket().Send(Events, "after removal");
    second.SendClose();
    EXPECT_TRUE(second.WaitClosed());
    s.server->RemoveWebSocketHandler("/never");
    EXPECT_FALSE(s.server->HasWebSocket(Events.c_str()));
    LoopbackWebSocketClient late;
    EXPECT_FALSE(late.Connect(s.Port(), Events));
    // Each answers the close and its connection ends; the handler then ends with the last one.
    EXPECT_EQ(0u, CountLogged("WS destructed"));
    client.SendClose();
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_TRUE(Eventually([&] { return CountLogged("WS destructed") == 1; }));
}

// On a server of its own: the other tests share theirs.
TEST(WebSocketHandlerStopTest, StopClosesConnectedClients)
{
    WebServerUnderTest s;
    s.server->AddWebSocketHandler(Events, [](IConnection&, int, char*, size_t) { return true; });
    LoopbackWebSocketClient client;
    ConnectGreeted(client, s.Port());
    s.server->Stop();
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_FALSE(s.server->HasWebSocket(Events.c_str()));
    s.server->WebSocket().Send(Events, "after stop");
}

// Broadcasts from another thread while clients come and go.
TEST_F(WebSocketHandlerTest, BroadcastsWhileClientsConnectAndClose)
{
    std::atomic<bool> done{false};
    std::thread sender([&] {
        while (!done)
            s.server->WebSocket().Send(Events, "tick");
    });
    for (int i = 0; i < 20; ++i) {
        LoopbackWebSocketClient client;
        ConnectGreeted(client);
        const auto frame = client.Read();
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->payload, "tick");
        client.SendClose();
    }
    done = true;
    sender.join();
}

} // namespace
