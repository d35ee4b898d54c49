// The sample framework's own web server: made only when the program asks, with the document root /tmp and the default routes, and handed to the controller.
#include "Common/ApplicationProbe.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/Wy/Core/Exception.h"

#include "support/FakeUsbLibrary.h"
#include "support/LoopbackHttpClient.h"

#include <gtest/gtest.h>

#include <string>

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
