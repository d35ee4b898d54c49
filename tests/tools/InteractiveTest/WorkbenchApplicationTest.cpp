// The workbench in-process over the scripted USB bus: contrast steps, screens and the beeper from the keys of a module without icons; the dial lines, the brake and the lever's progress bar.
#include "InteractiveTest/InteractiveTest.h"

#include "Common/ApplicationProbe.h"

#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"
#include "Oru/Wy/Core/System/Deadline.h"

#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"
#include "support/OsVersionFile.h"
#include "support/RecordingModule.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>

using namespace Oru::DevireController;
using Oru::DevireController::Features::OledFeature;
using Oru::DevireController::Sample::InteractiveTest;
using Oru::Testing::Arguments;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;

namespace {

// Runs the workbench program inside the test process against a scripted USB library and checks
// what keys, dial and lever do to the displays, the beeper file and standard output. The fixture's
// Add puts simulated modules on the bus, Make builds the program around that bus, and only then
// does a test call Initialize or Run. One test runs the main loop on its own thread and presses
// keys through a simulator. The others stop after Initialize and feed values into the features
// directly, so that everything happens in a fixed order on the test's thread. Expected text is
// compared with the captured output.
class WorkbenchProbe : public Oru::Testing::Probe<InteractiveTest>
{
public:
    using Probe::Probe;

    // The result of SetCurrent is dropped on purpose: it is also false when the named layout is
    // already the current one, so false would not mean that the layout is wrong.
    void SetCurrentLayout(const char* name) { _layouts.SetCurrent(name); }
};

// Polls the condition every 2 ms on the caller's thread. The condition is tested before the clock,
// so one that already holds returns at once, even if the deadline has passed in the meantime.
// False means that about five seconds went by without it.
bool WaitUntil(const std::function<bool()>& done)
{
    // One deadline for the whole wait, on the steady clock, so that a change of the system time
    // neither shortens nor extends it.
    const auto deadline = Oru::Wy::Core::DeadlineAfter(std::chrono::seconds(5));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Builds the "handle short-name" prefix with which the program starts its lines about a module, so
// that expected output can be put together without knowing the handle beforehand.
std::string Id(const Module& module)
{
    std::ostringstream id;
    id << module.GetHandle() << ' ' << module.GetShortName();
    return id.str();
}

class WorkbenchApplicationTest : public testing::Test
{
protected:
    // The program's own server carries the public services, which read the OS
    // version file that osVersionFilePath names.
    Oru::Testing::OsVersionFile osVersion;

    // The program has to be destroyed before the handles are counted, because its modules may hold
    // them open until then. The fixture's own pointer keeps the library alive for the count.
    void TearDown() override
    {
        application.reset();
        EXPECT_EQ(0, library->OpenHandles());
    }

    // The simulator is shared between the map and the library: a key set later through
    // simulators[name] is therefore seen by the program as a key of that device. The name serves
    // only the test; the program sees the product text and the panel record.
    void Add(const char* name, const char* product, ModuleType type, uint8_t position, int keys)
    {
        simulators[name] = std::make_shared<NotifyingModule>(PanelRecord(type, position), keys);
        library->AddDevice(FakeUsbLibrary::Module(name, product), simulators[name]);
    }

    // Builds the program but does not start it. The bus and the port are set after construction,
    // so they must be in place before Initialize or Run is called. Each word given becomes one
    // command-line argument.
    WorkbenchProbe& Make(std::vector<std::string> words = {})
    {
        // Kept in the fixture because the program is handed the raw argument vector, which must
        // not disappear while the program exists.
        arguments = std::make_unique<Arguments>(std::move(words));
        // GoogleTest allows one capture of standard output at a time, so this one is closed again
        // before Make returns and a test can start its own.
        testing::internal::CaptureStdout();
        application = std::make_unique<WorkbenchProbe>(arguments->Count(), arguments->Vector(), Beeper());
        testing::internal::GetCapturedStdout();
        application->library = library;
        // The program's own server: an ephemeral port, never the fixed one beside other tests.
        application->_webPort = 0;
        return *application;
    }

    // An ordinary path in the temporary folder, passed to the program as its beeper file. No file
    // exists there until ResetBeeper or the program writes one.
    std::string Beeper() const { return (folder.Path() / "value").string(); }
    // Gives an empty string if the file does not exist, since the failed open leaves nothing to
    // read.
    std::string BeeperContent() const
    {
        std::ifstream in(Beeper(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Writes a mark that is neither '0' nor '1', so that a write by the program shows even when it
    // repeats the digit of the previous one.
    void ResetBeeper() const { std::ofstream(Beeper(), std::ios::binary) << "x"; }

    Oru::Testing::TemporaryFolder folder{"oru-workbench"};
    std::unique_ptr<Arguments> arguments;
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::map<std::string, std::shared_ptr<NotifyingModule>> simulators;
    std::unique_ptr<WorkbenchProbe> application;
};

} // namespace

// The table fixes the edges of the range 0 to 255: 224 + 32 would be 256 and stops at 255, the
// next step of 32 from 255 starts again at 0, a step of 1 from 255 stays at 255, and 10 - 20 stops
// at 0.
TEST(WorkbenchContrastTest, IncrementContrast)
{
    struct Case
    {
        int value;
        int step;
        int expected;
    };
    const Case cases[] = {
        {128, 32, 160}, {192, 32, 224}, {224, 32, 255}, {255, 32, 0}, {0, 32, 32},
        {0, 1, 1},      {254, 1, 255},  {255, 1, 255},  {0, 0, 0},    {10, -20, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, InteractiveTest::IncrementContrast(c.value, c.step)) << c.value << " + " << c.step;
}

// On a running program the keys of a module without icons step the contrast
// of all modules (five steps from 128), show the next screen and switch the
// beeper: '0' on, then '1' off.
TEST_F(WorkbenchApplicationTest, KeysWithoutIconsStepContrastScreensAndTheBeeper)
{
    // Has to exist before Run starts, because the program takes its keyboard input from this pipe
    // and the test ends it through the same pipe.
    Oru::Testing::StandardInputPipe input;
    Add("a", "0x0000 TLI", ModuleType::A_10Buttons, 14, 15);
    Add("e", "0x0005 TRI", ModuleType::E_10Buttons, 10, 10);
    Make();
    NotifyingModule& keys = *simulators["e"];

    testing::internal::CaptureStdout();
    // Preset to a value other than the expected 0, so that only a value returned by Run can pass
    // the check at the end.
    int result = -2;
    // Run returns only after the escape character arrives, so it needs a thread of its own while
    // the test presses keys.
    std::thread main([&] { result = application->Run(); });
    std::shared_ptr<Module> icons;
    std::shared_ptr<Module> plain;
    // Waits for both modules to be started and for the key module to be notifying; a key pressed
    // earlier might not be reported. Both pointers are set in the round that returns true, one by
    // the presence of an OLED and the other by its absence.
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
        // The simulator changes the key, the program reacts on its own threads, and done watches
        // for the effect.
        keys.SetKey(key, NotifyingModule::JustPressed);
        const bool seen = WaitUntil(done);
        // The release is sent even if the effect was not seen, so that one failed press does not
        // leave the key down for the next.
        keys.SetKey(key, NotifyingModule::JustReleased);
        const bool released = WaitUntil([&] {
            const char state = plain->Get<Features::KeysFeature>().GetStatesAsString().at(static_cast<std::size_t>(key));
            return state == 'R' || state == ' ';
        });
        return seen && released;
    };
    // Results are collected here and checked after the join. An ASSERT that returned while the
    // thread is still running would destroy a joinable std::thread, which terminates the whole
    // test process.
    std::string contrasts;
    bool screen = false;
    std::string beeps;
    if (started && icons) {
        OledFeature& oled = icons->Get<OledFeature>();
        // Steps of 32 from the initial 128: 160, 192, 224, then 255 instead of 256, then 0.
        for (int expected : {160, 192, 224, 255, 0}) {
            // A step that does not arrive in time leaves "-" in the text, so the failure message
            // shows which one was missed.
            const bool stepped = press(2, [&] { return oled.GetContrast() == expected; });
            contrasts += (stepped ? std::to_string(expected) : std::string("-")) + " ";
        }
        // GetScreen gives 1 after this press, while the line printed for it, checked below, says
        // 2.
        screen = press(3, [&] { return oled.GetScreen() == 1; });
        // The same key is pressed twice; the mark is restored before each press so that the second
        // write is waited for as well.
        for (int i = 0; i < 2; ++i) {
            ResetBeeper();
            beeps += press(6, [&] { return BeeperContent() != "x"; }) ? BeeperContent() : "-";
        }
    }
    // Escape ends Run. The join comes before the capture is read, so that every line of the run is
    // in it and result is no longer being written.
    input.Write("\033");
    main.join();
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started) << "the modules were not started";
    ASSERT_TRUE(icons);
    EXPECT_EQ("160 192 224 255 0 ", contrasts);
    EXPECT_TRUE(screen) << "image 1 was not shown";
    EXPECT_EQ("01", beeps);
    EXPECT_EQ(0, result);
    // Each search starts where the previous line was found, so the lines must appear in this
    // order, with any other output between them. After a miss the position stays, and the
    // remaining lines are still looked for.
    std::size_t at = 0;
    for (const char* line : {"SetContrast 160\n", "SetContrast 192\n", "SetContrast 224\n", "SetContrast 255\n",
                             "SetContrast 0\n", "SetScreen 2\n"}) {
        const std::size_t found = output.find(line, at);
        EXPECT_NE(std::string::npos, found) << line << "\nin:\n" << output;
        if (found != std::string::npos)
            at = found;
    }
}

namespace {

// One dial line: brake text, degrees, steps of 72 and the step.
std::string DialLine(const std::string& id, bool brake, int position, int step)
{
    // Both brake texts are three characters wide and the numbers are padded, so the columns stay
    // aligned. One of the 72 steps is 5 degrees: position 1 prints 5 degrees and "1/72".
    std::ostringstream line;
    line << id << " Brake " << (brake ? "on " : "off") << ' ' << std::setw(5) << position * 5 << "\xC2\xB0 "
         << std::setw(4) << position << "/72 " << std::setw(3) << step << " \n";
    return line.str();
}

} // namespace

// The dial's lines, the brake released by turning and engaged by the lever
// (requested again until the dial reports it), and the lever's progress bar.
TEST_F(WorkbenchApplicationTest, DialLinesBrakeAndLeverProgress)
{
    Add("d", "0x0004 BRI", ModuleType::D_Jog, 2, 0);
    Add("c", "0x0003 BLI", ModuleType::C_TBar, 6, 5);
    Make();
    testing::internal::CaptureStdout();
    // Initialize without Run: no main loop takes part, and the values set below reach the program
    // in the order of the calls.
    ASSERT_EQ(0, application->Initialize());
    const std::string start = testing::internal::GetCapturedStdout();
    std::shared_ptr<Module> jog;
    std::shared_ptr<Module> tbar;
    // Whatever is not the jog lands in tbar; the assertion that follows catches a module that was
    // not accepted.
    for (const auto& module : application->AcceptedModules())
        (module->GetType() == ModuleType::D_Jog ? jog : tbar) = module;
    ASSERT_TRUE(jog && tbar);
    const std::string dialId = Id(*jog);
    const std::string leverId = Id(*tbar);
    EXPECT_NE(std::string::npos, start.find(dialId + " SendBrake(on)\n")) << start;
    EXPECT_EQ(50, jog->Get<Features::DialFeature>().GetNotificationPeriod());
    EXPECT_EQ(20, tbar->Get<Features::LeverFeature>().GetNotificationPeriod());

    // SetValue is called on the concrete feature to play the part of a report from the hardware.
    // The cast throws std::bad_cast if the module carries another implementation.
    auto& dial = dynamic_cast<Tessolan::Features::Dial&>(jog->Get<Features::DialFeature>());
    auto& lever = dynamic_cast<Tessolan::Features::Lever&>(tbar->Get<Features::LeverFeature>());
    OledFeature& oled = tbar->Get<OledFeature>();

    testing::internal::CaptureStdout();
    // The first argument is the turn since the last report, the second the brake as the module
    // reports it. The first call sets the starting line; the second turns by one with the brake
    // on, which makes the program ask for its release.
    dial.SetValue(0, true);
    dial.SetValue(1, true);
    // Read now, because the next report, with a turn of 0, replaces it.
    const int step = dial.GetValue();
    dial.SetValue(0, false);
    // The lever asks for the brake here and again at 150, since the dial has not reported it on
    // yet. After dial.SetValue(0, true) the move to 200 sends no further request.
    lever.SetValue(*tbar, 0, 100);
    const int first = lever.GetValue();
    lever.SetValue(*tbar, 0, 150);
    const int second = lever.GetValue();
    dial.SetValue(0, true);
    lever.SetValue(*tbar, 0, 200);
    const int third = lever.GetValue();
    // Text still held by the stream has to be written out before the capture ends, or it would be
    // missing from the comparison.
    std::cout.flush();
    // The lever values are those read back from the feature, so the text does not depend on how
    // raw values such as 100 are converted. The position stays at step in the later dial lines, as
    // those reports carry a turn of 0.
    const std::string expected = DialLine(dialId, true, 0, 0) + dialId + " SendBrake(off)\n" +
                                 DialLine(dialId, true, step, step) + DialLine(dialId, false, step, 0) + dialId +
                                 " SendBrake(on)\n" + leverId + " " + std::to_string(first) + "\n" + dialId +
                                 " SendBrake(on)\n" + leverId + " " + std::to_string(second) + "\n" +
                                 DialLine(dialId, true, step, 0) + leverId + " " + std::to_string(third) + "\n";
    EXPECT_EQ(expected, testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, step) << "a step of one is not filtered";
    EXPECT_EQ(third, oled.GetProgress());

    // While a full-screen image is shown, a lever move must leave the progress bar at the value of
    // the last move before it.
    oled.ShowFullscreen(1);
    testing::internal::CaptureStdout();
    lever.SetValue(*tbar, 0, 20);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(third, oled.GetProgress()) << "progress changed under a full-screen image";
}

// Any key of the lever module switches lever and dial filtering together.
TEST_F(WorkbenchApplicationTest, LeverKeyTogglesFiltering)
{
    // Only the lever module is present; the dial's flag must switch all the same.
    Add("c", "0x0003 BLI", ModuleType::C_TBar, 6, 5);
    Make();
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, application->Initialize());
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(application->_leverFiltering);
    const std::shared_ptr<Module> tbar = application->AcceptedModules().at(0);
    auto& keys = tbar->Get<Features::KeysFeature>();
    testing::internal::CaptureStdout();
    keys.SetValue(*tbar, 3, NotifyingModule::JustPressed);
    EXPECT_TRUE(application->_leverFiltering);
    EXPECT_TRUE(application->_dialFiltering);
    // The release makes the second press a new one. It must not toggle by itself: otherwise the
    // flags would go on, off, on and the last two checks would fail.
    keys.SetValue(*tbar, 3, NotifyingModule::JustReleased);
    keys.SetValue(*tbar, 3, NotifyingModule::JustPressed);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(application->_leverFiltering);
    EXPECT_FALSE(application->_dialFiltering);
}

// With monitoring off the dial and the lever print nothing.
TEST_F(WorkbenchApplicationTest, NoMonitoringPrintsNoDialOrLever)
{
    Add("d", "0x0004 BRI", ModuleType::D_Jog, 2, 0);
    Make({"nomonitoring"});
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, application->Initialize());
    testing::internal::GetCapturedStdout();
    const std::shared_ptr<Module> jog = application->AcceptedModules().at(0);
    auto& dial = dynamic_cast<Tessolan::Features::Dial&>(jog->Get<Features::DialFeature>());
    testing::internal::CaptureStdout();
    // The first report gives a brake that is on, the second a turn of 2, which is what triggers
    // the request to release it.
    dial.SetValue(0, true);
    dial.SetValue(2, true);
    std::cout.flush();
    const std::string output = testing::internal::GetCapturedStdout();
    // The blanks around the word matter: they match the dial's status lines but not
    // "SendBrake(off)", which is still expected.
    EXPECT_EQ(std::string::npos, output.find(" Brake ")) << output;
    EXPECT_NE(std::string::npos, output.find("SendBrake(off)")) << "the brake still follows the dial";
}

namespace {

const ButtonsUpdatedCallback ignoreButtons = [](const Module&) {};

// A module that never touches the bus: it gets the features of its type and can be handed to
// OnConnected directly.
std::shared_ptr<Module> Recorded(ModuleType type)
{
    auto module = Oru::Testing::RecordingModule::Create(type, ignoreButtons);
    module->AddFeatures(nullptr, nullptr);
    return module;
}

} // namespace

// Icon keys: with BigKeys current both icons of the key toggle; with another
// layout the bottom one; a T-bar key with a contrast index toggles its icon
// and leaves the contrast alone.
TEST_F(WorkbenchApplicationTest, IconKeysToggleTheirIcons)
{
    // No device is added, so the modules passed to OnConnected below are the only ones.
    Make();
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, application->Initialize());
    const auto panel = Recorded(ModuleType::A_10Buttons);
    const auto tbar = Recorded(ModuleType::C_TBar);
    ASSERT_TRUE(application->OnConnected(panel));
    ASSERT_TRUE(application->OnConnected(tbar));
    testing::internal::GetCapturedStdout();

    // The two flags tell which icon of the key must differ after the press; the new icon id itself
    // is not checked.
    struct Case
    {
        const char* name;
        std::shared_ptr<Module> module;
        const char* layout;
        int key;
        bool top;
        bool bottom;
    };
    const Case cases[] = {
        {"BigKeys toggles both", panel, "BigKeys", 6, true, true},
        {"Keys toggles the bottom icon", panel, "Keys", 6, false, true},
        {"T-bar key 2 toggles, no contrast step", tbar, "Keys", 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        application->SetCurrentLayout(c.layout);
        auto& buttons = c.module->Get<Features::IconButtonsFeature>();
        auto& keys = *buttons.GetKeys();
        const auto key = static_cast<uint16_t>(c.key);
        // Read after the layout was switched, so that only the key press can account for a
        // difference.
        const uint16_t top = buttons.GetTopIcon(key);
        const uint16_t bottom = buttons.GetBottomIcon(key);
        testing::internal::CaptureStdout();
        // The comparison comes after press and release, so an icon that toggled on both would
        // count as unchanged.
        keys.SetValue(*c.module, c.key, NotifyingModule::JustPressed);
        keys.SetValue(*c.module, c.key, NotifyingModule::JustReleased);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.top, buttons.GetTopIcon(key) != top);
        EXPECT_EQ(c.bottom, buttons.GetBottomIcon(key) != bottom);
        // The contrast must still be the initial 128. This matters most for the T-bar's key 2,
        // because key 2 is the contrast key on a module without icons.
        EXPECT_EQ(128, c.module->Get<OledFeature>().GetContrast());
    }
}
