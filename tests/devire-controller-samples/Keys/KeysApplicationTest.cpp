// The keys sample in-process over the scripted USB bus: its key lines, the key's LED, lever and dial values and the modules it takes.
#include "Keys/Keys.h"

#include "Common/ApplicationProbe.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Fakes/FakeCommunication.h"
#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"
#include "Oru/Wy/Core/System/Deadline.h"

#include "support/FakeModuleInformation.h"
#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Features::ColorRgb;
using Oru::DevireController::Features::SystemColor;
using Oru::DevireController::Sample::KeysApplication;
using Oru::Testing::Arguments;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;

namespace {

using KeysProbe = Oru::Testing::Probe<KeysApplication>;
using Report = std::vector<uint8_t>;

const char* const Header = "handle   MODU 012345678901234\n";

// The LED command of the master group of a type A module with one LED lit.
Report MasterGroup(int led, ColorRgb color)
{
    Report report{0x00, 0x00, 15};
    for (int i = 0; i < 5; ++i) {
        const ColorRgb c = i == led ? color : ColorRgb{0, 0, 0};
        report.insert(report.end(), {c.red, c.green, c.blue});
    }
    return report;
}

bool WaitUntil(const std::function<bool()>& done)
{
    const auto deadline = Oru::Wy::Core::DeadlineAfter(std::chrono::seconds(5));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string Line(const Module& module, const std::string& states)
{
    std::ostringstream line;
    line << module.GetHandle() << ' ' << module.GetShortName() << ' ' << states;
    return line.str();
}

class KeysApplicationTest : public testing::Test
{
protected:
    void TearDown() override
    {
        application.reset();
        Oru::DevireController::Sample::isThreaded = true;
        EXPECT_EQ(0, library->OpenHandles());
    }

    libusb_device* Add(const char* name, const char* product, ModuleType type, uint8_t position, int keys)
    {
        simulators[name] = std::make_shared<NotifyingModule>(PanelRecord(type, position), keys);
        return library->AddDevice(FakeUsbLibrary::Module(name, product), simulators[name]);
    }

    KeysProbe& Make(bool threaded)
    {
        Oru::DevireController::Sample::isThreaded = threaded;
        testing::internal::CaptureStdout();
        application = std::make_unique<KeysProbe>(arguments.Count(), arguments.Vector());
        testing::internal::GetCapturedStdout();
        application->library = library;
        return *application;
    }

    // Set-up without Run: this thread is the program's and dispatches the modules.
    void Initialize()
    {
        testing::internal::CaptureStdout();
        ASSERT_EQ(0, application->Initialize());
        testing::internal::GetCapturedStdout();
    }

    Arguments arguments;
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::map<std::string, std::shared_ptr<NotifyingModule>> simulators;
    std::unique_ptr<KeysProbe> application;
};

} // namespace

// Key 3 pressed and released on a running program: a 'P' line, then an 'R'
// line, and the key's LED white in between and off again; Escape ends Run with 0.
// The first report's keys are applied in order, so the keys after 3 are still
// unknown when its press is printed.
TEST_F(KeysApplicationTest, KeyPressAndReleasePrintTheStatesAndLightTheKey)
{
    Oru::Testing::StandardInputPipe input;
    Add("a", "0x0000 TLI", ModuleType::A_10Buttons, 14, 15);
    Make(true);
    const ColorRgb white = Features::SystemPalette::GetInstance()[SystemColor::White];
    const ColorRgb black = Features::SystemPalette::GetInstance()[SystemColor::Black];
    NotifyingModule& simulator = *simulators["a"];

    testing::internal::CaptureStdout();
    int result = -2;
    std::thread main([&] { result = application->Run(); });
    const bool started = WaitUntil([&] {
        const auto modules = application->AcceptedModules();
        return modules.size() == 1 && modules[0]->GetRunState() == Module::Started && simulator.Notifying();
    });
    // The handle and short name, read while the module still has its communication.
    std::string prefix;
    bool lit = false;
    bool off = false;
    if (started) {
        prefix = Line(*application->AcceptedModules()[0], "");
        simulator.SetKey(3, NotifyingModule::JustPressed);
        lit = WaitUntil([&] { return simulator.LastLedReport(0) == MasterGroup(3, white); });
        simulator.SetKey(3, NotifyingModule::JustReleased);
        off = WaitUntil([&] { return simulator.LastLedReport(0) == MasterGroup(3, black); });
    }
    input.Write("\033");
    main.join();
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started) << "the module was not started";
    EXPECT_TRUE(lit) << "the LED of key 3 did not turn white";
    EXPECT_TRUE(off) << "the LED of key 3 did not go off";
    EXPECT_EQ(0, result);
    EXPECT_EQ(Header + prefix + "   P???????????\n" + prefix + "   R           \n", output);
}

// A module with a dial and no keys is taken; its values run on without a line end.
TEST_F(KeysApplicationTest, DialModuleIsTakenAndItsValuesHaveNoLineEnd)
{
    Add("d", "0x0004 BRI", ModuleType::D_Jog, 2, 0);
    Make(false);
    Initialize();
    ASSERT_EQ(1u, application->AcceptedModules().size());
    const std::shared_ptr<Module> jog = application->AcceptedModules()[0];
    auto& dial = dynamic_cast<Tessolan::Features::Dial&>(jog->Get<Features::DialFeature>());
    testing::internal::CaptureStdout();
    dial.SetValue(3, false);
    dial.SetValue(-2, false);
    std::cout.flush();
    EXPECT_EQ(Line(*jog, "3") + Line(*jog, "-2"), testing::internal::GetCapturedStdout());
}

// Lever values and a key line end up on one line; key events before the start print nothing.
TEST_F(KeysApplicationTest, LeverValueRunsIntoTheKeyLineAndUnstartedModulesStaySilent)
{
    Add("c", "0x0003 BLI", ModuleType::C_TBar, 6, 5);
    Make(false);
    Initialize();
    const std::shared_ptr<Module> tbar = application->AcceptedModules().at(0);
    auto& keys = tbar->Get<Features::KeysFeature>();
    auto& leds = tbar->Get<Features::ILedsFeature>();
    auto& lever = dynamic_cast<Tessolan::Features::Lever&>(tbar->Get<Features::LeverFeature>());

    testing::internal::CaptureStdout();
    keys.SetValue(*tbar, 2, NotifyingModule::JustPressed);
    std::cout.flush();
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "a key event before the start";
    EXPECT_FALSE(leds.Is(2, SystemColor::White));
    keys.SetValue(*tbar, 2, NotifyingModule::Released);

    testing::internal::CaptureStdout();
    application->_controller->Start();
    lever.SetValue(*tbar, 0, 128);
    const int position = lever.GetValue();
    keys.SetValue(*tbar, 1, NotifyingModule::JustPressed);
    // Keys never reported stay unknown; key 2 keeps the state of its last report.
    EXPECT_EQ(Line(*tbar, std::to_string(position)) + Line(*tbar, "?PR??\n"), testing::internal::GetCapturedStdout());
    EXPECT_TRUE(leds.Is(1, SystemColor::White));
    testing::internal::CaptureStdout();
    keys.SetValue(*tbar, 1, NotifyingModule::JustReleased);
    EXPECT_EQ(Line(*tbar, "?RR??\n"), testing::internal::GetCapturedStdout());
    EXPECT_TRUE(leds.Is(1, SystemColor::Black));
}

// A module with none of keys, lever and dial is refused.
TEST_F(KeysApplicationTest, ModuleWithoutKeysLeverOrDialIsRefused)
{
    Make(false);
    auto communication = std::make_unique<Fakes::FakeCommunication>(1, PanelRecord(ModuleType::A_10Buttons, 14));
    const std::shared_ptr<Module> bare =
        Module::Create(std::move(communication),
                       std::make_shared<Oru::Testing::FakeModuleInformation>(ModuleType::A_10Buttons, ModulePosition::Top),
                       &IController::IgnoreButtonsUpdated, nullptr);
    EXPECT_FALSE(application->OnConnected(bare));
}
