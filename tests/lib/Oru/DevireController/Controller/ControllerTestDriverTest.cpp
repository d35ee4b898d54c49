// The controller in test-driver mode over the fake bus on a loopback server: "/controller/auto", the test driver's routes coming and going, the modules' notifications, buttons documents and what destruction leaves.
#include "Oru/DevireController/Controller/Controller.h"

#include "support/FakeModuleInformation.h"
#include "support/LoopbackWebSocketClient.h"
#include "support/ModuleWaiter.h"
#include "support/RecordingLogger.h"
#include "support/ScriptedCommunication.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/Fakes/AcknowledgingCommunication.h"
#include "Oru/DevireController/Fakes/FakeBus.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModuleState.h"
#include "Oru/DevireController/TestDriver/Operations/ButtonPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/ButtonsPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"
#include "Oru/Wy/Core/Version.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QObject>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Oru::Testing::HttpAnswer;
using Oru::Testing::LoopbackWebSocketClient;
using Oru::Wy::Core::Version;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string Auto = "/controller/auto";
const std::string Events = "/controller/events";

std::string AutoDocument(bool on)
{
    return std::string("{\n\"_type\": \"auto\"\n,\"value\": ") + (on ? "true" : "false") + "}\n";
}

// A module that records the controller's notification switches.
class NotificationProbe : public Module
{
public:
    explicit NotificationProbe(const ButtonsUpdatedCallback& onButtonsUpdated)
        : Module(std::make_unique<Oru::Testing::ScriptedCommunication>(),
                 std::make_shared<Oru::Testing::FakeModuleInformation>(ModuleType::A_10Buttons,
                                                                       ModulePosition::Top),
                 onButtonsUpdated, nullptr)
    {
    }

    std::future<void> Start(bool notificationsOff) override
    {
        calls.push_back(notificationsOff ? "Start without notifications" : "Start");
        return Module::Start(notificationsOff);
    }
    std::future<void> StartNotifications() override
    {
        calls.push_back("StartNotifications");
        return Module::StartNotifications();
    }
    std::future<void> StopNotifications() override
    {
        calls.push_back("StopNotifications");
        if (failStop)
            return std::async(std::launch::deferred, [] { throw std::runtime_error("notifications stay on"); });
        return Module::StopNotifications();
    }

    std::vector<std::string> calls;
    bool failStop = false;
};

class ControllerTestDriverTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void TearDown() override
    {
        client.Disconnect();
        Destroy();
        SharedWebServerTest::TearDown();
    }

    // The controller in test-driver mode on the shared server, with the fake
    // bus's five modules (their commands acknowledged) each dispatched by a
    // waiter thread, as a program runs them, and started.
    void MakeController(bool testDriver = true)
    {
        controller = std::make_unique<Controller>(&logger, testDriver, server, Version::Zero(), Version::Zero());
        controller->ProtectedInitialize(bus, {}, &Fakes::AcknowledgingCommunication::Wrap, {});
        controller->Connected() += [this](const std::shared_ptr<Module>& module) {
            waiters.push_back(std::make_unique<Oru::Testing::ModuleWaiter>());
            waiters.back()->module = module;
            waiters.back()->Start(20, [](const std::shared_ptr<Module>& ready) { ready->ProcessInputEvents(); });
        };
        bus.Initialize();
        controller->Start();
    }

    // Stops the modules and their waiters, then destroys the controller.
    void Destroy()
    {
        for (const auto& waiter : waiters)
            waiter->running = false;
        if (controller)
            controller->Stop();
        for (const auto& waiter : waiters) {
            waiter->thread.join();
            EXPECT_FALSE(waiter->failure) << "a waiter thread ended with an exception";
        }
        waiters.clear();
        controller.reset();
    }

    HttpAnswer Request(const std::string& method, const std::string& uri) const
    {
        return Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(s.Port(), method, uri));
    }
    std::string GetAuto() const { return Request("GET", Auto).body; }
    HttpAnswer PatchAuto(const std::string& query) const
    {
        return Request("PATCH", query.empty() ? Auto : Auto + "?" + query);
    }
    HttpAnswer PostKey(const std::string& key) const { return Request("POST", "/controller/input/key?" + key); }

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

    Oru::Testing::RecordingLogger logger;
    // The shared server stays the fixture's: the controller only borrows it.
    std::shared_ptr<Communication::IWebServer> server{s.server.get(), [](Communication::IWebServer*) {}};
    // Reads that find nothing answer at once.
    Fakes::FakeBus bus{[](std::chrono::milliseconds) {}};
    std::unique_ptr<Controller> controller;
    std::vector<std::unique_ptr<Oru::Testing::ModuleWaiter>> waiters;
    LoopbackWebSocketClient client;
};

struct SwitchCase
{
    const char* name;
    const char* query;
    bool on;
};

class ControllerAutoSwitchTest : public ControllerTestDriverTest, public ::testing::WithParamInterface<SwitchCase>
{
};

} // namespace

// Each value switches from the other mode: the values that mean off, in any
// letter case, and everything else, the empty query included, meaning on.
TEST_P(ControllerAutoSwitchTest, PatchSwitchesAndGetAnswersTheMode)
{
    MakeController();
    if (GetParam().on) {
        ASSERT_EQ("OK", PatchAuto("off").body);
    }
    ASSERT_EQ(AutoDocument(!GetParam().on), GetAuto());

    const HttpAnswer answer = PatchAuto(GetParam().query);
    EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine);
    EXPECT_THAT(answer.headers, ::testing::Contains("Content-Type: text/plain"));
    EXPECT_EQ("OK", answer.body);
    const HttpAnswer mode = Request("GET", Auto);
    EXPECT_THAT(mode.headers, ::testing::Contains("Content-Type: application/json"));
    EXPECT_EQ(AutoDocument(GetParam().on), mode.body);
    EXPECT_EQ(GetParam().on, controller->IsTestDriverOn());
}

INSTANTIATE_TEST_SUITE_P(Values, ControllerAutoSwitchTest,
                         ::testing::Values(SwitchCase{"zero", "0", false}, SwitchCase{"false", "false", false},
                                           SwitchCase{"FALSE", "FALSE", false}, SwitchCase{"off", "off", false},
                                           SwitchCase{"Off", "Off", false}, SwitchCase{"one", "1", true},
                                           SwitchCase{"on", "on", true}, SwitchCase{"true", "true", true},
                                           SwitchCase{"no", "no", true}, SwitchCase{"empty", "", true},
                                           SwitchCase{"escaped_off", "o%66f", false}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// Off takes the input routes and the event socket away and keeps the switch;
// on again brings a new test driver whose tickets start at 1.
TEST_F(ControllerTestDriverTest, OffRemovesTheTestDriverAndOnAgainStartsItsTicketsAtOne)
{
    MakeController();
    EXPECT_EQ("1\n", PostKey("Menu").body);
    EXPECT_EQ("2\n", PostKey("Menu").body);

    ASSERT_EQ("OK", PatchAuto("off").body);
    EXPECT_THAT(PostKey("Menu").statusLine, Not(HasSubstr("202")));
    LoopbackWebSocketClient refused;
    EXPECT_FALSE(refused.Connect(s.Port(), Events)) << "the event socket is still served";
    EXPECT_FALSE(server->HasCommand("/controller/input/key"));
    EXPECT_EQ(AutoDocument(false), GetAuto());

    ASSERT_EQ("OK", PatchAuto("on").body);
    const HttpAnswer first = PostKey("Menu");
    EXPECT_EQ("HTTP/1.1 202 Working", first.statusLine);
    EXPECT_EQ("1\n", first.body);
    ConnectClient();
}

// Switching on while on keeps the test driver: the routes answer as before,
// the tickets go on, and a client of the event socket stays connected.
TEST_F(ControllerTestDriverTest, OnWhileOnChangesNothing)
{
    MakeController();
    ConnectClient();
    EXPECT_EQ("1\n", PostKey("Menu").body);
    EXPECT_THAT(NextMessage(), HasSubstr("\"ticket\": 1,"));
    for (const char* query : {"on", ""}) {
        const HttpAnswer answer = PatchAuto(query);
        EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << query;
        EXPECT_EQ("OK", answer.body) << query;
    }
    EXPECT_EQ("2\n", PostKey("Menu").body);
    EXPECT_THAT(NextMessage(), HasSubstr("\"ticket\": 2,"));
}

// The modules send no notifications while the test driver is on: started
// without them, switched on when it goes off and off when it comes back.
TEST_F(ControllerTestDriverTest, ModuleNotificationsFollowTheMode)
{
    controller = std::make_unique<Controller>(&logger, true, server, Version::Zero(), Version::Zero());
    controller->Initialize(bus);
    ButtonsUpdatedCallback ignore = &IController::IgnoreButtonsUpdated;
    auto probe = std::make_shared<NotificationProbe>(ignore);
    controller->Connect(probe);
    controller->Start();
    ASSERT_EQ("OK", PatchAuto("off").body);
    ASSERT_EQ("OK", PatchAuto("on").body);
    ASSERT_EQ("OK", PatchAuto("on").body);
    // Stopping ends the mode without switching notifications on for modules about to stop.
    controller->Stop();
    EXPECT_EQ((std::vector<std::string>{"Start without notifications", "StartNotifications", "StopNotifications"}),
              probe->calls);
    EXPECT_FALSE(controller->IsTestDriverOn());
    controller->Start();
    EXPECT_EQ("Start", probe->calls.back());
}

// A module that fails to switch its notifications off: the route answers
// the failure, and the switch has happened all the same.
TEST_F(ControllerTestDriverTest, FailedNotificationSwitchIsTheAnswerAndTheModeIsOn)
{
    controller = std::make_unique<Controller>(&logger, true, server, Version::Zero(), Version::Zero());
    controller->Initialize(bus);
    ButtonsUpdatedCallback ignore = &IController::IgnoreButtonsUpdated;
    auto probe = std::make_shared<NotificationProbe>(ignore);
    controller->Connect(probe);
    ASSERT_EQ("OK", PatchAuto("off").body);
    probe->failStop = true;
    const HttpAnswer answer = PatchAuto("on");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine);
    EXPECT_THAT(answer.body, HasSubstr("notifications stay on"));
    EXPECT_EQ(AutoDocument(true), GetAuto());
    EXPECT_EQ("HTTP/1.1 202 Working", PostKey("Menu").statusLine);
}

// A key injection lights a key through the program's handler; the main
// loop's next write sends that module's buttons document on the event socket.
TEST_F(ControllerTestDriverTest, InjectedKeyAndWriteSendTheButtonsDocument)
{
    MakeController();
    QObject receiver;
    std::shared_ptr<Module> special;
    for (const std::shared_ptr<Module>& module : *controller) {
        if (module->GetType() != ModuleType::E_10Buttons)
            continue;
        special = module;
        auto* leds = &module->Get<Features::ILedsFeature>();
        QObject::connect(
            &module->Get<Features::KeysFeature>(), &Features::KeysFeature::pressed, &receiver,
            [leds](const Features::KeyEventArgs& args) {
                const Features::ColorRgb white{0xFF, 0xFF, 0xFF};
                leds->Set(args.key, white, white);
            },
            Qt::DirectConnection);
    }
    ASSERT_TRUE(special);
    // The start's first pass writes every module once.
    controller->WriteModified();
    ConnectClient();

    EXPECT_EQ("1\n", PostKey("Menu").body);
    EXPECT_THAT(NextMessage(), HasSubstr("\"ticket\": 1,"));
    controller->WriteModified();
    Modules lookup(*controller);
    ButtonPrinter printer;
    ButtonsPrinter buttons(lookup, printer);
    EXPECT_EQ(buttons.ToString(*special), NextMessage());

    // Off: the writes reach no test driver.
    ASSERT_EQ("OK", PatchAuto("off").body);
    special->Get<Features::ILedsFeature>().Set(0, {1, 2, 3}, {1, 2, 3});
    controller->WriteModified();
}

TEST_F(ControllerTestDriverTest, WithoutTheFlagNothingIsServed)
{
    MakeController(false);
    EXPECT_FALSE(controller->IsTestDriverOn());
    EXPECT_FALSE(server->HasUri(Auto.c_str()));
    EXPECT_FALSE(server->HasWebSocket(Events.c_str()));
    EXPECT_THAT(Request("GET", Auto).statusLine, Not(HasSubstr("200")));
    controller->InitializeTestDriver();
    EXPECT_FALSE(server->HasUri(Auto.c_str()));
}

// Destruction leaves the program's server without the controller's routes,
// and the server serves on.
TEST_F(ControllerTestDriverTest, DestructionRemovesEveryRouteOfTheController)
{
    MakeController();
    ConnectClient();
    client.Disconnect();
    Destroy();
    EXPECT_FALSE(server->HasUri(Auto.c_str()));
    EXPECT_FALSE(server->HasWebSocket(Events.c_str()));
    EXPECT_FALSE(server->HasCommand("/controller/input/key"));
    EXPECT_THAT(Request("GET", Auto).statusLine, Not(HasSubstr("200")));
}

TEST_F(ControllerTestDriverTest, FinalizeTwiceIsHarmless)
{
    MakeController();
    controller->Finalize();
    controller->Finalize();
    EXPECT_EQ(0, controller->GetModuleCount());
    EXPECT_FALSE(controller->IsTestDriverOn());
    EXPECT_EQ(AutoDocument(false), GetAuto());
}

// Switches from several workers at once while the main loop writes: every
// switch is serialised, and the mode they leave is the last one asked for.
TEST_F(ControllerTestDriverTest, ConcurrentSwitchesWhileTheMainLoopWrites)
{
    MakeController();
    std::atomic<bool> done{false};
    std::vector<std::thread> switchers;
    for (int worker = 0; worker < 4; ++worker) {
        switchers.emplace_back([this, worker] {
            for (int round = 0; round < 10; ++round) {
                const HttpAnswer answer = PatchAuto((round + worker) % 2 == 0 ? "off" : "on");
                EXPECT_EQ("OK", answer.body);
                PostKey("Menu");
            }
        });
    }
    std::thread ender([&] {
        for (auto& switcher : switchers)
            switcher.join();
        done = true;
    });
    uint8_t shade = 0;
    while (!done) {
        for (const std::shared_ptr<Module>& module : *controller)
            module->Get<Features::ILedsFeature>().Set(0, {++shade, 0, 0}, {shade, 0, 0});
        controller->WriteModified();
    }
    ender.join();
    ASSERT_EQ("OK", PatchAuto("on").body);
    EXPECT_EQ(AutoDocument(true), GetAuto());
    EXPECT_EQ("HTTP/1.1 202 Working", PostKey("Menu").statusLine);
}
