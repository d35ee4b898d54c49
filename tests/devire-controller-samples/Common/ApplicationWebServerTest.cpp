// The sample framework's own web server: made only when the program asks, with the document root /tmp and the default routes, and handed to the controller.
#include "Common/ApplicationProbe.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/Wy/Core/Exception.h"

#include "support/FakeUsbLibrary.h"
#include "support/LoopbackHttpClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Oru::Testing::ApplicationProbe;
using Oru::Testing::Arguments;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::HttpRequest;
using Oru::Testing::ParseAnswer;

namespace {

class ApplicationWebServerTest : public testing::Test
{
protected:
    ApplicationProbe& Make(bool ownServer)
    {
        testing::internal::CaptureStdout();
        application = std::make_unique<ApplicationProbe>(arguments);
        testing::internal::GetCapturedStdout();
        application->library = std::make_shared<FakeUsbLibrary>();
        application->_applicationWebServer = ownServer;
        // An ephemeral port: tests never bind the fixed one beside each other.
        if (ownServer)
            application->_webPort = 0;
        return *application;
    }

    Arguments arguments;
    std::unique_ptr<ApplicationProbe> application;
};

} // namespace

// Without the program's request there is no server of the application's own.
TEST_F(ApplicationWebServerTest, NoServerUnlessTheProgramAsks)
{
    ApplicationProbe& probe = Make(false);
    EXPECT_EQ(52720, probe._webPort);
    ASSERT_EQ(0, probe.Initialize());
    EXPECT_EQ(nullptr, probe._webServer);
}

// Asked for, the server serves its default routes over /tmp, and only once.
TEST_F(ApplicationWebServerTest, ServesTheDefaultRoutesOverTmp)
{
    ApplicationProbe& probe = Make(true);
    ASSERT_EQ(0, probe.Initialize());
    ASSERT_NE(nullptr, probe._webServer);
    const int port = probe._webServer->GetPort();
    ASSERT_GT(port, 0);

    const auto answer = ParseAnswer(HttpRequest(port, "GET", "/routes"));
    EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine);
    EXPECT_NE(std::string::npos, answer.body.find(":" + std::to_string(port) + " /tmp\n")) << answer.body;
    for (const char* uri : {"/exit", "/routes", "/home", "/civet"})
        EXPECT_TRUE(probe._webServer->HasUri(uri)) << uri;
    EXPECT_FALSE(probe._webServer->HasUri("/controller/input/key")) << "test-driver routes without the option";

    try {
        probe.InitializeWebServer();
        ADD_FAILURE() << "a second server was made";
    } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition !_webServer", e.what());
    }
}

// End to end on the application's own server: the test driver's routes, its
// events socket and "/controller/auto" are there only with the option "testDriver".
TEST_F(ApplicationWebServerTest, TestDriverRoutesOnlyWithTheOption)
{
    for (const bool driver : {false, true}) {
        SCOPED_TRACE(driver ? "with testDriver" : "without testDriver");
        Arguments words(driver ? std::vector<std::string>{"testDriver"} : std::vector<std::string>{});
        testing::internal::CaptureStdout();
        application = std::make_unique<ApplicationProbe>(words);
        testing::internal::GetCapturedStdout();
        application->library = std::make_shared<FakeUsbLibrary>();
        application->_applicationWebServer = true;
        application->_webPort = 0;
        ASSERT_EQ(0, application->Initialize());
        const int port = application->_webServer->GetPort();
        ASSERT_GT(port, 0);

        const std::string routes = ParseAnswer(HttpRequest(port, "GET", "/routes")).body;
        for (const char* uri : {"/controller/input/key", "/controller/input/lever", "/controller/auto", "/controller/events"})
            EXPECT_EQ(driver, routes.find(std::to_string(port) + uri) != std::string::npos) << uri << "\n" << routes;
        EXPECT_NE(std::string::npos, routes.find(std::to_string(port) + "/routes")) << routes;
        EXPECT_EQ(driver, application->_webServer->HasWebSocket("/controller/events"));
        const auto automatic = ParseAnswer(HttpRequest(port, "GET", "/controller/auto"));
        EXPECT_EQ(driver ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found", automatic.statusLine) << automatic.body;
        application.reset();
    }
}
