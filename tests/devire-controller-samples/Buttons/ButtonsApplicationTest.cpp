// The buttons sample in-process over the scripted USB bus: its button lines, the button's LED and the modules it takes.
#include "Buttons/Buttons.h"

#include "Common/ApplicationProbe.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Fakes/FakeCommunication.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"

#include "support/FakeModuleInformation.h"
#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

using namespace Oru::DevireController;
using Oru::DevireController::Features::SystemColor;
using Oru::DevireController::Sample::ButtonsApplication;
using Oru::Testing::Arguments;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;

namespace {

using ButtonsProbe = Oru::Testing::Probe<ButtonsApplication>;

// Builds the expected text from the module's own handle and short name, so a test fixes only the
// state letters. The caller puts the line end into the states.
std::string Line(const Module& module, const std::string& states)
{
    std::ostringstream line;
    line << module.GetHandle() << ' ' << module.GetShortName() << ' ' << states;
    return line.str();
}

// The program set up without Run on one module: this thread dispatches it.
class ButtonsApplicationTest : public testing::Test
{
protected:
    // Runs even when an ASSERT has left the test early. The application must go first, since its
    // shut-down is what closes the handles counted next.
    void TearDown() override
    {
        application.reset();
        EXPECT_EQ(0, library->OpenHandles());
    }

    // Plugs in one simulated module and initializes the application, but leaves starting the
    // controller to the test. Returns the first accepted module, or null if none was taken, so
    // callers check it first. A failed Initialize is reported with EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    std::shared_ptr<Module> Start(ModuleType type, uint8_t position, int keys)
    {
        simulator = std::make_shared<NotifyingModule>(PanelRecord(type, position), keys);
        library->AddDevice(FakeUsbLibrary::Module("m", "0x0000 TLI"), simulator);
        testing::internal::CaptureStdout();
        application = std::make_unique<ButtonsProbe>(arguments.Count(), arguments.Vector());
        application->library = library;
        const int initialized = application->Initialize();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(0, initialized);
        const auto modules = application->AcceptedModules();
        return modules.empty() ? nullptr : modules[0];
    }

    Arguments arguments;
    // Shared with the application, so its handle count can still be read after the application is
    // gone.
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::shared_ptr<NotifyingModule> simulator;
    std::unique_ptr<ButtonsProbe> application;
};

} // namespace

// A press lights the button and prints a 'P' line, the release darkens it and
// prints an 'R' line; before the start the LED still follows, silently.
TEST_F(ButtonsApplicationTest, ButtonsLightTheirLedsAndPrintOnlyOnceStarted)
{
    const std::shared_ptr<Module> module = Start(ModuleType::A_10Buttons, 14, 15);
    ASSERT_NE(nullptr, module);
    auto& keys = module->Get<Features::KeysFeature>();
    auto& leds = module->Get<Features::ILedsFeature>();
    EXPECT_TRUE(leds.Is(0, SystemColor::Black));

    testing::internal::CaptureStdout();
    keys.SetValue(*module, 2, NotifyingModule::JustPressed);
    // Text still waiting in the stream buffer would miss the capture, and the check for no output
    // would pass wrongly.
    std::cout.flush();
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "a button event before the start";
    EXPECT_TRUE(leds.Is(2, SystemColor::White)) << "the LED follows before the start";
    // This release also leaves key 2 known as released, which shows up in the lines expected after
    // the start.
    keys.SetValue(*module, 2, NotifyingModule::JustReleased);
    EXPECT_TRUE(leds.Is(2, SystemColor::Black));

    application->_controller->Start();
    // Keys never reported stay unknown.
    const std::string unknown(static_cast<std::size_t>(keys.GetCount() - 3), '?');
    testing::internal::CaptureStdout();
    keys.SetValue(*module, 1, NotifyingModule::JustPressed);
    // Checked between press and release, because the release darkens the LED again.
    EXPECT_TRUE(leds.Is(1, SystemColor::White));
    keys.SetValue(*module, 1, NotifyingModule::JustReleased);
    EXPECT_TRUE(leds.Is(1, SystemColor::Black));
    // Key 0 was never reported, key 1 is the one pressed and key 2 keeps its release from before
    // the start: "?PR", then "?RR". The other keys fill the rest, so a count of 15 gives 12
    // question marks.
    EXPECT_EQ(Line(*module, "?PR" + unknown + "\n") + Line(*module, "?RR" + unknown + "\n"), testing::internal::GetCapturedStdout());
}

// A module with none of buttons, lever and dial is refused.
TEST_F(ButtonsApplicationTest, ModuleWithoutButtonsLeverOrDialIsRefused)
{
    // Construction is enough here: OnConnected is called directly, without a library or
    // Initialize.
    application = std::make_unique<ButtonsProbe>(arguments.Count(), arguments.Vector());
    // Same type and position as the module accepted in the test above, so the refusal has to come
    // from the missing features and not from the type.
    auto communication = std::make_unique<Fakes::FakeCommunication>(1, PanelRecord(ModuleType::A_10Buttons, 14));
    const std::shared_ptr<Module> bare =
        Module::Create(std::move(communication),
                       std::make_shared<Oru::Testing::FakeModuleInformation>(ModuleType::A_10Buttons, ModulePosition::Top),
                       &IController::IgnoreButtonsUpdated, nullptr);
    EXPECT_FALSE(application->OnConnected(bare));
}
