// The twinkle sample in-process over the scripted USB bus with a recording logger: the LEDs blinking white, key presses and the modules it refuses silently.
#include "BlinkingLeds/BlinkingLeds.h"

#include "Common/ApplicationProbe.h"
#include "Common/RecordingBackEnd.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Fakes/FakeCommunication.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"

#include "support/FakeModuleInformation.h"
#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Oru::DevireController;
using Oru::DevireController::Features::SystemColor;
using Oru::Testing::Arguments;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;
using Level = oru::logging::ILogger::Level;

namespace {

using TwinkleProbe = Oru::Testing::Probe<Sample::BlinkingLedsApplication>;

} // namespace

// Every LED white with black as its alternate colour; key presses on the
// started module keep it running; a module without LEDs is refused unlogged.
TEST(BlinkingLedsApplicationTest, LedsBlinkWhiteAndModulesWithoutLedsAreRefusedSilently)
{
    // Installed before the application is made, so that records from its construction and set-up
    // land here too.
    Oru::Testing::RecordingLogger& logger = Oru::Testing::InstallLogger();
    Oru::Testing::StandardInputPipe input;
    Arguments arguments;
    auto library = std::make_shared<FakeUsbLibrary>();
    auto simulator = std::make_shared<NotifyingModule>(PanelRecord(ModuleType::E_10Buttons, 2), 10);
    library->AddDevice(FakeUsbLibrary::Module("e", "0x0005 BRI"), simulator);
    // The capture drops the start-up text. It has to end before the ASSERT below, which returns
    // from the test on failure and would leave the capture open for the next one.
    testing::internal::CaptureStdout();
    auto application = std::make_unique<TwinkleProbe>(arguments.Count(), arguments.Vector());
    // Initialize opens the bus through this library, so it must be set between construction and
    // that call.
    application->library = library;
    const int initialized = application->Initialize();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(0, initialized);
    // Starting the controller directly instead of calling Run keeps the main loop out, so nothing
    // changes the LEDs between the checks.
    application->_controller->Start();
    ASSERT_EQ(1u, application->AcceptedModules().size());
    const std::shared_ptr<Module> module = application->AcceptedModules()[0];
    auto& leds = module->Get<Features::ILedsFeature>();
    const auto& palette = Features::SystemPalette::GetInstance();
    for (int led = 0; led < leds.GetCount(); ++led) {
        EXPECT_EQ(palette[SystemColor::White], leds.GetColor(led)) << led;
        EXPECT_EQ(palette[SystemColor::Black], leds.GetAlternateColor(led)) << led;
        EXPECT_TRUE(leds.IsBlinking(led)) << led;
    }
    // The loop checks nothing if the count is zero; this text pins the reported number at 10.
    EXPECT_EQ(module->GetName() + " 10 leds.", logger.MessagesAt(Level::Info).back());

    auto& keys = module->Get<Features::KeysFeature>();
    keys.SetValue(*module, 1, NotifyingModule::JustPressed);
    keys.SetValue(*module, 0, NotifyingModule::JustPressed);
    EXPECT_FALSE(application->_stop.load()) << "keys only switch the blink interval";

    // Counted before the module is built, so a record from its creation or its refusal would make
    // the sizes differ.
    const std::size_t before = logger.Messages().size();
    // This module never passes through the library or the controller, hence the direct call to
    // OnConnected.
    auto communication = std::make_unique<Fakes::FakeCommunication>(1, PanelRecord(ModuleType::A_10Buttons, 14));
    const std::shared_ptr<Module> bare =
        Module::Create(std::move(communication),
                       std::make_shared<Oru::Testing::FakeModuleInformation>(ModuleType::A_10Buttons, ModulePosition::Top),
                       &IController::IgnoreButtonsUpdated, nullptr);
    EXPECT_FALSE(application->OnConnected(bare));
    EXPECT_EQ(before, logger.Messages().size());
    // The local pointer still holds the accepted module here, so the handles must be closed by the
    // application's shut-down and not by the last reference going away.
    application.reset();
    EXPECT_EQ(0, library->OpenHandles());
}
