// The controller's own web server on the fixed port 52720: served after initialisation, gone after destruction, and a taken port refused.
#include "Oru/DevireController/Controller/IController.h"

#include "support/FixedPort.h"
#include "support/LoopbackHttpClient.h"
#include "support/RecordingLogger.h"

#include "Oru/DevireController/Fakes/FakeBus.h"
#include "Oru/DevireController/Logger.h"
#include "Oru/Wy/Core/Version.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace Oru::DevireController;
using Oru::Testing::FixedPort;
using Oru::Wy::Core::Version;

} // namespace

// Both steps bind the fixed port, so they share one test and never run beside
// other tests that bind it.
TEST(ControllerOwnWebServerTest, ServesOnTheFixedPortUntilDestroyedAndRefusesATakenPort)
{
    Oru::Testing::RecordingLogger logger;
    Fakes::FakeBus bus{[](std::chrono::milliseconds) {}};
    std::unique_ptr<IController> controller;
    Oru::Testing::WhenTheFixedPortIsFree(
        [&] { controller = IController::Create(&logger, true, nullptr, Version::Zero(), Version::Zero()); });
    controller->Initialize(bus);
    const auto answer = Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(FixedPort, "GET", "/controller/auto"));
    EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine);
    EXPECT_EQ("{\n\"_type\": \"auto\"\n,\"value\": true}\n", answer.body);
    EXPECT_EQ("HTTP/1.1 200 OK",
              Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(FixedPort, "GET", "/routes")).statusLine);
    controller.reset();
    EXPECT_THROW(Oru::Testing::HttpRequest(FixedPort, "GET", "/controller/auto"), std::runtime_error)
        << "the port is still served";

    // The port taken: Create fails and leaves no logger of its own behind.
    ASSERT_TRUE(Oru::Testing::WaitUntilThePortIsFree(FixedPort));
    Oru::Testing::PortHolder holder(FixedPort);
    ASSERT_TRUE(holder.Holds());
    EXPECT_ANY_THROW(IController::Create(&logger, true, nullptr, Version::Zero(), Version::Zero()));
    EXPECT_EQ(nullptr, Logger::GetInstance());
}
