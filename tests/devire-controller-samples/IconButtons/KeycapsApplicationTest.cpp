// The keycaps sample in-process: over the scripted USB bus (contrast, screens, beeper, the stop without icon modules) and with modules handed to it directly (layouts, dial lines, the modules it takes).
#include "IconButtons/IconButtons.h"

#include "Common/ApplicationProbe.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Fakes/FakeCommunication.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/Wy/Core/System/Deadline.h"

#include "support/FakeModuleInformation.h"
#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"
#include "support/RecordingModule.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>

using namespace Oru::DevireController;
using Oru::DevireController::Features::OledFeature;
using Oru::DevireController::Sample::ButtonsApplication;
using Oru::Testing::Arguments;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;

namespace {

class KeycapsProbe : public Oru::Testing::Probe<ButtonsApplication>
{
public:
    using Probe::Probe;
    using ButtonsApplication::_contrast;
    using ButtonsApplication::_layouts;
    using ButtonsApplication::_screen;
};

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

class KeycapsApplicationTest : public testing::Test
{
protected:
    void TearDown() override
    {
        application.reset();
        EXPECT_EQ(0, library->OpenHandles());
    }

    void Add(const char* name, const char* product, ModuleType type, uint8_t position, int keys)
    {
        simulators[name] = std::make_shared<NotifyingModule>(PanelRecord(type, position), keys);
        library->AddDevice(FakeUsbLibrary::Module(name, product), simulators[name]);
    }

    KeycapsProbe& Make()
    {
        testing::internal::CaptureStdout();
        application = std::make_unique<KeycapsProbe>(arguments.Count(), arguments.Vector(), Beeper());
        testing::internal::GetCapturedStdout();
        application->library = library;
        return *application;
    }

    std::string Beeper() const { return (folder.Path() / "value").string(); }
    std::string BeeperContent() const
    {
        std::ifstream in(Beeper(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void ResetBeeper() const { std::ofstream(Beeper(), std::ios::binary) << "x"; }

    Oru::Testing::TemporaryFolder folder{"oru-keycaps"};
    Arguments arguments;
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::map<std::string, std::shared_ptr<NotifyingModule>> simulators;
    std::unique_ptr<KeycapsProbe> application;
};

} // namespace

// Without a module with icon buttons the header is printed and the first pass stops Run with 0.
TEST_F(KeycapsApplicationTest, StopsWithoutAnIconModule)
{
    Oru::Testing::StandardInputPipe input;
    Add("e", "0x0005 TRI", ModuleType::E_10Buttons, 10, 10);
    Make();
    testing::internal::CaptureStdout();
    const int result = application->Run();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, result);
    EXPECT_NE(std::string::npos, output.find("handle    MODU 012345678901234\n")) << output;
}

// The keys of a module without icons on a running program: key index 2 steps
// the contrast of all modules and shows the next screen; 6, 6 switch the
// beeper on and off; 6, 7, 6 write '0', '1', '1' (7 leaves the toggle as it was).
TEST_F(KeycapsApplicationTest, KeysWithoutIconsStepContrastScreensAndTheBeeper)
{
    Oru::Testing::StandardInputPipe input;
    Add("a", "0x0000 TLI", ModuleType::A_10Buttons, 14, 15);
    Add("e", "0x0005 TRI", ModuleType::E_10Buttons, 10, 10);
    Make();
    NotifyingModule& keys = *simulators["e"];

    testing::internal::CaptureStdout();
    int result = -2;
    std::thread main([&] { result = application->Run(); });
    std::shared_ptr<Module> icons;
    std::shared_ptr<Module> plain;
    const bool started = WaitUntil([&] {
        const auto modules = application->AcceptedModules();
        if (modules.size() != 2 || !keys.Notifying())
            return false;
        for (const auto& module : modules) {
            if (module->GetRunState() != Module::Started)
                return false;
            (module->Has<OledFeature>() ? icons : plain) = module;
        }
        return true;
    });
    // Each press waits for its release to arrive, so that the next press is a new one.
    auto press = [&](int key, const std::function<bool()>& done) {
        keys.SetKey(key, NotifyingModule::JustPressed);
        const bool seen = WaitUntil(done);
        keys.SetKey(key, NotifyingModule::JustReleased);
        const bool released = WaitUntil([&] {
            const char state = plain->Get<Features::KeysFeature>().GetStatesAsString().at(static_cast<std::size_t>(key));
            return state == 'R' || state == ' ';
        });
        return seen && released;
    };
    bool stepped = false;
    std::string beeps;
    if (started && icons) {
        OledFeature& oled = icons->Get<OledFeature>();
        stepped = press(2, [&] { return oled.GetContrast() == 160 && oled.GetScreen() == 1; });
        for (int key : {6, 6, 6, 7, 6}) {
            ResetBeeper();
            if (press(key, [&] { return BeeperContent() != "x"; }))
                beeps += BeeperContent();
            else
                beeps += "-";
        }
    }
    input.Write("\033");
    main.join();
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started) << "the modules were not started";
    ASSERT_TRUE(icons);
    EXPECT_TRUE(stepped) << "contrast or screen did not change";
    EXPECT_EQ("01011", beeps);
    EXPECT_EQ(0, result);
    EXPECT_NE(std::string::npos, output.find("SetContrast 160\n")) << output;
    EXPECT_NE(std::string::npos, output.find("SetScreen 2\n")) << output;
}

namespace {

const ButtonsUpdatedCallback ignore = [](const Module&) {};

std::shared_ptr<Module> Recorded(ModuleType type)
{
    auto module = Oru::Testing::RecordingModule::Create(type, ignore);
    module->AddFeatures(nullptr, nullptr);
    return module;
}

} // namespace

// With Empty current (one step from Legacy) a new icon module shows icon 0 on
// every slot; with Legacy it shows the Legacy table.
TEST_F(KeycapsApplicationTest, NewIconModuleShowsTheCurrentLayout)
{
    Make();
    const auto legacy = Recorded(ModuleType::B_7Buttons);
    ASSERT_TRUE(application->OnConnected(legacy));
    EXPECT_EQ(162u, legacy->Get<OledFeature>().GetIcon(0));
    ASSERT_TRUE(application->_layouts.Next());
    const auto empty = Recorded(ModuleType::A_10Buttons);
    ASSERT_TRUE(application->OnConnected(empty));
    EXPECT_EQ(std::vector<uint16_t>(20, 0), empty->Get<OledFeature>().GetIcons());
    EXPECT_EQ(std::vector<uint16_t>(20, 0), empty->Get<OledFeature>().GetAlternateIcons());
}

// A dial-only module is taken and its reports run together without a line
// end; a module with none of lever, dial and buttons is refused.
TEST_F(KeycapsApplicationTest, DialModuleTakenBareModuleRefused)
{
    Make();
    const auto jog = Recorded(ModuleType::D_Jog);
    ASSERT_TRUE(application->OnConnected(jog));
    auto& dial = jog->Get<Features::DialFeature>();
    testing::internal::CaptureStdout();
    dial.changed(Features::DialEventArgs{0, 2, false});
    dial.changed(Features::DialEventArgs{0, -1, true});
    std::cout.flush();
    std::ostringstream id;
    id << jog->GetHandle() << ' ' << jog->GetShortName();
    EXPECT_EQ(id.str() + " 2" + id.str() + " -1", testing::internal::GetCapturedStdout());

    auto communication = std::make_unique<Fakes::FakeCommunication>(1, PanelRecord(ModuleType::A_10Buttons, 14));
    const std::shared_ptr<Module> bare = Module::Create(
        std::move(communication),
        std::make_shared<Oru::Testing::FakeModuleInformation>(ModuleType::A_10Buttons, ModulePosition::Top),
        &IController::IgnoreButtonsUpdated, nullptr);
    EXPECT_FALSE(application->OnConnected(bare));
}
