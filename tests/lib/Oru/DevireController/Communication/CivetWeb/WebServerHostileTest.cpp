// The web server against hostile clients: links below the document root, and crowds of idle and slow connections.
#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"

#include "support/LoopbackHttpClient.h"
#include "support/LoopbackWebSocketClient.h"
#include "support/TemporaryFolder.h"
#include "support/WebServerUnderTest.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Oru::DevireController::Communication;
using Oru::Testing::HttpAnswer;
using Oru::Testing::LoopbackSocket;
using Oru::Testing::LoopbackWebSocketClient;
using Oru::Testing::TemporaryFolder;
using Oru::Testing::WebServerUnderTest;
namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

WebHandlerCallback Text(std::string body)
{
    return [body](IConnection& connection) {
        return ResponseFactory().CreateSuccess(connection, std::string_view(body), "text/plain");
    };
}

// A program serving /tmp served any file a link there led to: no link below
// the root is followed, nor a folder's index file that is one.
TEST(WebServerDocumentRootTest, LinksBelowTheRootAreNotServed)
{
    TemporaryFolder root{"document-root"};
    TemporaryFolder outside{"document-root-outside"};
    Write(root.Path() / "page.txt", "served");
    Write(root.Path() / "sub" / "inner.txt", "inner");
    Write(outside.Path() / "secret.txt", "classified");
    fs::create_symlink(outside.Path() / "secret.txt", root.Path() / "link.txt");
    fs::create_symlink(outside.Path(), root.Path() / "linked");
    fs::create_symlink(root.Path() / "page.txt", root.Path() / "same.txt");
    fs::create_directories(root.Path() / "folder");
    fs::create_symlink(outside.Path() / "secret.txt", root.Path() / "folder" / "index.html");
    // A route named like a link stays the route's.
    fs::create_symlink(outside.Path() / "secret.txt", root.Path() / "route");

    WebServerUnderTest s(false);
    s.server->Initialize(0, root.Path().string());
    s.server->AddGetHandler("/route", Text("routed"));

    EXPECT_EQ("served", s.GetAnswer("/page.txt").body);
    EXPECT_EQ("inner", s.GetAnswer("/sub/inner.txt").body);
    EXPECT_EQ("routed", s.GetAnswer("/route").body);
    for (const std::string uri : {"/link.txt", "/linked/secret.txt", "/linked/", "/same.txt", "/folder/",
                                  "/folder/index.html", "/sub/../link.txt", "/%6cink.txt"}) {
        const HttpAnswer answer = s.GetAnswer(uri);
        EXPECT_EQ("HTTP/1.1 404 Not Found", answer.statusLine) << uri;
        EXPECT_EQ(std::string::npos, answer.body.find("classified")) << uri;
    }
}

// A request that arrives while a hundred clients hold connections (web-socket
// clients, and clients that send their headers or their body slowly) is
// answered, and the server answers once they are gone.
TEST(WebServerCrowdTest, IdleAndSlowClientsLeaveRoomForRequests)
{
    WebServerUnderTest s;
    s.server->AddGetHandler("/ping", Text("pong"));
    s.server->AddPostHandler("/post", Text("posted"));
    s.server->AddWebSocketHandler("/events", [](IConnection&, int, char*, size_t) { return true; });

    std::vector<std::unique_ptr<LoopbackWebSocketClient>> sockets;
    for (int i = 0; i < 50; ++i) {
        sockets.push_back(std::make_unique<LoopbackWebSocketClient>());
        ASSERT_TRUE(sockets.back()->Connect(s.Port(), "/events")) << i;
    }
    std::vector<std::unique_ptr<LoopbackSocket>> slow;
    for (int i = 0; i < 25; ++i) {
        slow.push_back(std::make_unique<LoopbackSocket>(s.Port()));
        slow.back()->SendAll("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        slow.push_back(std::make_unique<LoopbackSocket>(s.Port()));
        slow.back()->SendAll("POST /post HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\nabc");
    }

    // The client gives up after five seconds; civetweb's time-outs for the
    // slow clients are longer.
    LoopbackSocket client(s.Port(), 5);
    client.SendAll("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const HttpAnswer answer = Oru::Testing::ParseAnswer(client.ReceiveAll());
    EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine);
    EXPECT_EQ("pong", answer.body);

    sockets.clear();
    slow.clear();
    EXPECT_TRUE(Oru::Testing::Eventually([&] { return s.GetAnswer("/ping").body == "pong"; }));
}

} // namespace
