// The test driver on a loopback server: its event socket and input routes coming and going, client data, and the buttons documents it pushes.
#include "Oru/DevireController/TestDriver/TestDriver.h"

#include "support/FakePanel.h"
#include "support/LoopbackWebSocketClient.h"
#include "support/RecordingLogger.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/ButtonPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/ButtonsPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Oru::Testing::Eventually;
using Oru::Testing::LoopbackWebSocketClient;
using Level = oru::logging::ILogger::Level;
using ::testing::Contains;
using ::testing::HasSubstr;

const std::string Events = "/controller/events";

class TestDriverTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void TearDown() override
    {
        client.Disconnect();
        driver.reset();
        SharedWebServerTest::TearDown();
    }

    std::shared_ptr<TestDriver> MakeDriver()
    {
        return std::make_shared<TestDriver>(*s.server, s.factory, modules, &logger);
    }

    void ConnectClient()
    {
        ASSERT_TRUE(client.Connect(s.Port(), Events)) << client.HandshakeAnswer();
        const auto greeting = client.Read();
        ASSERT_TRUE(greeting.has_value());
        ASSERT_EQ("Devire Websocket ready", greeting->payload);
    }

    std::string NextMessage()
    {
        const auto frame = client.Read();
        return frame ? frame->payload : std::string("(no message)");
    }

    // The document the test driver is to send for the module.
    std::string DocumentOf(const Module& module)
    {
        ButtonPrinter printer;
        ButtonsPrinter buttons(modules, printer);
        return buttons.ToString(module);
    }

    bool Logged(const std::string& message) const
    {
        const auto messages = logger.Messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    Oru::Testing::FakePanel panel;
    std::shared_ptr<Module> tenButtons = panel.Add(ModuleType::E_10Buttons);
    std::shared_ptr<Module> sevenButtons = panel.Add(ModuleType::B_7Buttons);
    std::shared_ptr<Module> lever = panel.Add(ModuleType::C_TBar);
    std::shared_ptr<Module> jog = panel.Add(ModuleType::D_Jog);
    Modules modules{panel.controller};
    Oru::Testing::RecordingLogger logger;
    std::shared_ptr<TestDriver> driver;
    LoopbackWebSocketClient client;
};

} // namespace

// A route left behind would reach a test driver that is gone; one missing
// would leave the test system without its events or input.
TEST_F(TestDriverTest, InitializeRegistersWhatFinalizeRemoves)
{
    driver = MakeDriver();
    EXPECT_FALSE(s.server->HasWebSocket(Events.c_str()));
    driver->Initialize();
    EXPECT_TRUE(s.server->HasWebSocket(Events.c_str()));
    for (const char* uri : {"/controller/input/key", "/controller/input/lever", "/controller/input/defaultDelay"})
        EXPECT_TRUE(s.server->HasCommand(uri)) << uri;
    EXPECT_EQ((std::vector<std::string>{"TestDriver::Initializing"}), logger.MessagesAt(Level::Trace));
    EXPECT_THAT(logger.MessagesAt(Level::Debug), Contains("TestDriver::Initialized"));

    driver->Finalize();
    EXPECT_FALSE(s.server->HasWebSocket(Events.c_str()));
    EXPECT_FALSE(s.server->HasCommand("/controller/input/key"));
    EXPECT_THAT(s.GetAnswer("/controller/input/defaultDelay").statusLine, ::testing::Not(HasSubstr("200")));
    // Again, and on a driver never initialised: nothing is left to remove.
    driver->Finalize();
    MakeDriver()->Finalize();
    EXPECT_FALSE(s.server->HasWebSocket(Events.c_str()));
}

// A driver stopped and destroyed only after its successor took the routes (a request
// still held it) leaves the successor's routes in place.
TEST_F(TestDriverTest, AFinalisedDriverDestroyedLaterKeepsItsSuccessorsRoutes)
{
    std::shared_ptr<TestDriver> old = MakeDriver();
    old->Initialize();
    old->Finalize();
    driver = MakeDriver();
    driver->Initialize();
    old.reset();
    EXPECT_TRUE(s.server->HasWebSocket(Events.c_str()));
    EXPECT_TRUE(s.server->HasCommand("/controller/input/key"));
}

TEST_F(TestDriverTest, InjectedKeyIsReportedOnTheEventSocket)
{
    driver = MakeDriver();
    driver->Initialize();
    ConnectClient();
    const auto answer = Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(s.Port(), "POST", "/controller/input/key?Menu"));
    EXPECT_EQ("HTTP/1.1 202 Working", answer.statusLine);
    EXPECT_EQ("1\n", answer.body);
    EXPECT_THAT(NextMessage(), HasSubstr("\"ticket\": 1,"));
}

// Each module with buttons sends its own document, with the list head; the
// jog module has no buttons and sends nothing (the next message is the
// document of the module written after it).
TEST_F(TestDriverTest, ButtonsUpdatedSendsTheDocumentOfAModuleWithButtons)
{
    driver = MakeDriver();
    driver->Initialize();
    ConnectClient();
    for (const auto& module : {tenButtons, sevenButtons, lever}) {
        driver->ButtonsUpdated(*module);
        EXPECT_EQ(DocumentOf(*module), NextMessage()) << module->GetName();
    }
    driver->ButtonsUpdated(*jog);
    driver->ButtonsUpdated(*sevenButtons);
    EXPECT_EQ(DocumentOf(*sevenButtons), NextMessage());
}

// A client's text is logged, not read, and its connection stays open.
TEST_F(TestDriverTest, ClientDataIsLoggedAndTheConnectionStays)
{
    driver = MakeDriver();
    driver->Initialize();
    ConnectClient();
    client.SendText("hello");
    EXPECT_TRUE(Eventually([&] { return Logged("OnClientData 127.0.0.1 5 bytes"); }));
    driver->ButtonsUpdated(*tenButtons);
    EXPECT_EQ(DocumentOf(*tenButtons), NextMessage());
}

// A socket route that the server has already keeps its handler and clients.
TEST_F(TestDriverTest, InitializeKeepsAnExistingEventSocket)
{
    std::atomic<int> ownData{0};
    s.server->AddWebSocketHandler(Events, [&ownData](Communication::IConnection&, int, char*, size_t) {
        ++ownData;
        return true;
    });
    ConnectClient();
    driver = MakeDriver();
    driver->Initialize();
    driver->ButtonsUpdated(*lever);
    EXPECT_EQ(DocumentOf(*lever), NextMessage());
    client.SendText("x");
    EXPECT_TRUE(Eventually([&] { return ownData == 1; }));
    EXPECT_FALSE(Logged("OnClientData 127.0.0.1 1 bytes"));
}

// A client still connected to the event socket after its test driver went
// sends data: the handler it holds must not reach the destroyed driver.
TEST_F(TestDriverTest, ClientThatOutlivesTheDriverReachesNothing)
{
    driver = MakeDriver();
    driver->Initialize();
    ConnectClient();
    driver->Finalize();
    driver.reset();
    logger.Clear();
    client.SendText("late");
    // Frames are handled in order: once the close is answered, the text was handled.
    client.SendClose();
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_FALSE(Logged("OnClientData 127.0.0.1 4 bytes"));
}
