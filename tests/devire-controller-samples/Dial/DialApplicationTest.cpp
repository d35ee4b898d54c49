// The dial sample in-process over the scripted USB bus with a recording logger: the dial lines, the brake requests on the wire, the terminal and module keys, two dials and a whole run.
#include "Dial/Dial.h"

#include "Common/ApplicationProbe.h"
#include "Common/RecordingBackEnd.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Fakes/FakeCommunication.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LedsFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"

#include "support/FakeModuleInformation.h"
#include "support/FakeUsbLibrary.h"
#include "support/JogModule.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"
#include "support/StreamWrites.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Features::SystemColor;
using Oru::Testing::Arguments;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::JogModule;
using Oru::Testing::NotifyingModule;
using Oru::Testing::StreamWrites;
using Oru::Testing::PanelRecord;
using Level = oru::logging::ILogger::Level;
using Requests = std::vector<uint8_t>;

namespace {

class DialProbe : public Oru::Testing::Probe<Sample::DialApplication>
{
public:
    using Probe::Probe;
    using DialApplication::Banner;
};

// One dial report: raw movement and the brake bit.
struct DialReport
{
    int8_t movement;
    bool brake;
};

// The handle and short name that open a module's lines.
std::string Id(const Module& module)
{
    std::ostringstream id;
    id << module.GetHandle() << ' ' << module.GetShortName();
    return id.str();
}

Tessolan::Features::Dial& DialOf(const Module& module)
{
    return dynamic_cast<Tessolan::Features::Dial&>(module.Get<Features::DialFeature>());
}

// The program set up without Run: the modules present at start are announced
// on this thread; the waiter threads dispatch their transactions.
class DialApplicationTest : public testing::Test
{
protected:
    void TearDown() override
    {
        application.reset();
        EXPECT_EQ(0, library->OpenHandles());
    }

    std::shared_ptr<JogModule> AddJog(const char* name, const char* product, uint8_t position)
    {
        auto jog = std::make_shared<JogModule>(PanelRecord(ModuleType::D_Jog, position));
        library->AddDevice(FakeUsbLibrary::Module(name, product), jog);
        return jog;
    }

    std::shared_ptr<NotifyingModule> AddButtons()
    {
        auto buttons = std::make_shared<NotifyingModule>(PanelRecord(ModuleType::E_10Buttons, 2), 10);
        library->AddDevice(FakeUsbLibrary::Module("e", "0x0005 BRI"), buttons);
        return buttons;
    }

    // Constructs the program with `words` and sets it up; standard output of both steps is dropped.
    void Start(std::vector<std::string> words = {})
    {
        arguments = std::make_unique<Arguments>(std::move(words));
        testing::internal::CaptureStdout();
        application = std::make_unique<DialProbe>(arguments->Count(), arguments->Vector());
        application->library = library;
        const int initialized = application->Initialize();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(0, initialized);
    }

    std::shared_ptr<Module> Accepted(std::size_t index) const { return application->AcceptedModules().at(index); }

    // One write pass of the main loop; returns once the module answered.
    void Write() { application->_controller->WriteModified(); }

    // Each report applied as the module's notification would, each followed by a write pass; what they printed.
    std::string Report(const Module& module, const std::vector<DialReport>& reports)
    {
        testing::internal::CaptureStdout();
        for (const DialReport& report : reports) {
            DialOf(module).SetValue(report.movement, report.brake);
            Write();
        }
        return testing::internal::GetCapturedStdout();
    }

    // Key 2 of the buttons module goes down and up again.
    void PressModuleKey(Module& buttons)
    {
        auto& keys = buttons.Get<Features::KeysFeature>();
        keys.SetValue(buttons, 2, NotifyingModule::JustPressed);
        keys.SetValue(buttons, 2, NotifyingModule::JustReleased);
    }

    Oru::Testing::RecordingLogger& logger = Oru::Testing::InstallLogger();
    Oru::Testing::StandardInputPipe input;
    std::unique_ptr<Arguments> arguments;
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::unique_ptr<DialProbe> application;
};

} // namespace

// A jog module (a dial, no keys) and a buttons module (keys, no dial) at
// start: both are taken, each with its Info line, at the notification
// periods the program asks for; the dial is braked once; the buttons
// module's own LEDs are not touched.
TEST_F(DialApplicationTest, ModulesPresentAtStartAreTakenAndTheDialIsBraked)
{
    const std::shared_ptr<JogModule> jog = AddJog("d", "0x0004 BRI", 2);
    AddButtons();
    Start();
    ASSERT_EQ(2u, application->AcceptedModules().size());
    const std::shared_ptr<Module> dial = Accepted(0);
    const std::shared_ptr<Module> keys = Accepted(1);
    EXPECT_EQ((std::vector<std::string>{Id(*dial) + ' ' + dial->GetName() + '.',
                                        Id(*keys) + ' ' + keys->GetName() + " has no dial."}),
              logger.MessagesAt(Level::Info));
    EXPECT_EQ(50, dial->Get<Features::DialFeature>().GetNotificationPeriod());
    EXPECT_EQ(100, keys->Get<Features::KeysFeature>().GetNotificationPeriod());
    EXPECT_TRUE(dial->Get<Features::DialFeature>().GetRequestedBrake());
    auto& leds = keys->Get<Features::ILedsFeature>();
    for (int led = 0; led < leds.GetCount(); ++led)
        EXPECT_TRUE(leds.Is(led, SystemColor::Black)) << "LED " << led;

    Write();
    EXPECT_EQ(Requests{1}, jog->BrakeRequests());
    Write();
    EXPECT_EQ(Requests{1}, jog->BrakeRequests()) << "an acknowledged request is sent once";
    PressModuleKey(*keys);
    EXPECT_TRUE(leds.Is(2, SystemColor::Black)) << "the module's own LED feature is left alone";
}

namespace {

struct ReportCase
{
    const char* name;
    std::vector<std::string> words;
    std::vector<DialReport> reports;
    // Each line after the module's handle and short name.
    std::vector<std::string> lines;
    // The Brake requests on the wire, the one of the announcement first.
    Requests requests;
};

std::ostream& operator<<(std::ostream& os, const ReportCase& c)
{
    return os << c.name;
}

class DialReportTest : public DialApplicationTest, public testing::WithParamInterface<ReportCase>
{
};

const std::vector<ReportCase> ReportCases = {
    {"BrakeReportShowsTheStart", {}, {{0, true}}, {" Brake on     0/72   0 "}, {1}},
    {"TurnWhileBrakedReleasesOnce",
     {},
     {{0, true}, {3, true}, {0, false}},
     {" Brake on     0/72   0 ", " Brake on     3/72   3 ", " Brake off    3/72   0 "},
     {1, 0}},
    // The module still reports the brake: the release is asked for again.
    {"SecondTurnBeforeTheReleaseIsReported",
     {},
     {{0, true}, {3, true}, {2, true}, {0, false}},
     {" Brake on     0/72   0 ", " Brake on     3/72   3 ", " Brake on     5/72   2 ", " Brake off    5/72   0 "},
     {1, 0, 0}},
    {"FilteredSteps",
     {},
     {{0, true}, {10, true}, {0, false}, {-8, false}},
     {" Brake on     0/72   0 ", " Brake on    16/72  16 ", " Brake off   16/72   0 ", " Brake off    6/72 -10 "},
     {1, 0}},
    {"NofileringCountsRawSteps",
     {"nofilering"},
     {{0, true}, {10, true}, {0, false}, {-8, false}},
     {" Brake on     0/72   0 ", " Brake on    10/72  10 ", " Brake off   10/72   0 ", " Brake off    2/72  -8 "},
     {1, 0}},
    // 127 counts 367, -128 counts -370.
    {"CounterIsNeverWrappedAndWideNumbersTakeTheirRoom",
     {},
     {{0, true}, {127, true}, {0, false}, {-128, false}, {-128, false}, {-128, false}, {-128, false}},
     {" Brake on     0/72   0 ", " Brake on   367/72 367 ", " Brake off  367/72   0 ", " Brake off   -3/72 -370 ",
      " Brake off -373/72 -370 ", " Brake off -743/72 -370 ", " Brake off -1113/72 -370 "},
     {1, 0}},
};

} // namespace

TEST_P(DialReportTest, LinesAndBrakeRequests)
{
    const ReportCase& expected = GetParam();
    const std::shared_ptr<JogModule> jog = AddJog("d", "0x0004 BRI", 2);
    Start(expected.words);
    const std::shared_ptr<Module> dial = Accepted(0);
    Write();
    std::string lines;
    for (const std::string& line : expected.lines)
        lines += Id(*dial) + line + '\n';
    EXPECT_EQ(lines, Report(*dial, expected.reports));
    EXPECT_EQ(expected.requests, jog->BrakeRequests());
}

// Catches a dial line written in pieces, which the test driver's command thread and the
// main thread could interleave: each line leaves in one write.
TEST_F(DialApplicationTest, EachDialLineLeavesInOneWrite)
{
    AddJog("d", "0x0004 BRI", 2);
    Start();
    const std::shared_ptr<Module> dial = Accepted(0);
    Write();
    std::vector<std::string> pieces;
    {
        StreamWrites writes(std::cout);
        DialOf(*dial).SetValue(3, true);
        Write();
        pieces = writes.Pieces();
    }
    EXPECT_EQ(std::vector<std::string>{Id(*dial) + " Brake on     3/72   3 \n"}, pieces);
}

INSTANTIATE_TEST_SUITE_P(Reports, DialReportTest, testing::ValuesIn(ReportCases),
                         [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

namespace {

struct BrakeKeyCase
{
    const char* name;
    // Whether the module reported the brake before the key.
    bool braked;
    // A terminal byte, or 0 for a key of the buttons module.
    char key;
    Requests requests;
};

std::ostream& operator<<(std::ostream& os, const BrakeKeyCase& c)
{
    return os << c.name;
}

class DialBrakeKeyTest : public DialApplicationTest, public testing::WithParamInterface<BrakeKeyCase>
{
};

// A request goes out only when the module reports the other state.
const std::vector<BrakeKeyCase> BrakeKeyCases = {
    {"ModuleKeyWhileReleasedBrakes", false, 0, {1, 1}},
    {"ModuleKeyWhileBrakedSendsNothing", true, 0, {1}},
    {"LowerBWhileReleasedBrakes", false, 'b', {1, 1}},
    {"LowerBWhileBrakedSendsNothing", true, 'b', {1}},
    {"UpperBWhileBrakedReleases", true, 'B', {1, 0}},
    {"UpperBWhileReleasedSendsNothing", false, 'B', {1}},
};

} // namespace

TEST_P(DialBrakeKeyTest, RequestsOnTheWire)
{
    const BrakeKeyCase& expected = GetParam();
    const std::shared_ptr<JogModule> jog = AddJog("d", "0x0004 BRI", 2);
    AddButtons();
    Start();
    const std::shared_ptr<Module> dial = Accepted(0);
    const std::shared_ptr<Module> buttons = Accepted(1);
    Write();
    if (expected.braked)
        Report(*dial, {{0, true}});
    if (expected.key == 0)
        PressModuleKey(*buttons);
    else
        application->OnKeyPressed(expected.key);
    Write();
    EXPECT_EQ(expected.requests, jog->BrakeRequests());
    EXPECT_FALSE(application->_stop.load());
}

INSTANTIATE_TEST_SUITE_P(Keys, DialBrakeKeyTest, testing::ValuesIn(BrakeKeyCases),
                         [](const testing::TestParamInfo<BrakeKeyCase>& info) { return std::string(info.param.name); });

class DialResetKeyTest : public DialApplicationTest, public testing::WithParamInterface<char>
{
};

// 'z' and 'Z' set the counter to 0: the next line counts from that event's step.
TEST_P(DialResetKeyTest, CounterRestartsFromTheNextStep)
{
    AddJog("d", "0x0004 BRI", 2);
    Start();
    const std::shared_ptr<Module> dial = Accepted(0);
    Write();
    Report(*dial, {{0, true}, {5, true}});
    logger.Clear();
    application->OnKeyPressed(GetParam());
    EXPECT_EQ(std::vector<std::string>{"angle = 0"}, logger.MessagesAt(Level::Info));
    EXPECT_EQ(Id(*dial) + " Brake on     2/72   2 \n", Report(*dial, {{2, true}}));
}

INSTANTIATE_TEST_SUITE_P(Keys, DialResetKeyTest, testing::Values('z', 'Z'),
                         [](const testing::TestParamInfo<char>& info) { return std::string(1, info.param); });

// Without a dial module no terminal byte has an effect, Escape included; once
// one is known, other bytes go to the framework and Escape stops the program.
TEST_F(DialApplicationTest, TerminalKeysWaitForADialModule)
{
    AddButtons();
    Start();
    ASSERT_EQ(1u, application->AcceptedModules().size());
    logger.Clear();
    testing::internal::CaptureStdout();
    for (const char key : {'\033', '?', 'z', 'b', 'f'})
        application->OnKeyPressed(key);
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "no help without a dial";
    EXPECT_FALSE(application->_stop.load());
    EXPECT_TRUE(application->_dialFiltering);
    EXPECT_EQ(std::vector<std::string>{}, logger.MessagesAt(Level::Info));
}

TEST_F(DialApplicationTest, OtherTerminalKeysGoToTheFrameworkOnceADialIsKnown)
{
    AddJog("d", "0x0004 BRI", 2);
    Start();
    application->OnKeyPressed('f');
    EXPECT_FALSE(application->_dialFiltering) << "'f' switches the filters";
    application->OnKeyPressed('\033');
    EXPECT_TRUE(application->_stop.load());
}

// The later of two dial modules is the one braked; both count into the one
// angle and both print lines.
TEST_F(DialApplicationTest, TwoDialsShareTheCounterAndTheLaterIsBraked)
{
    const std::shared_ptr<JogModule> first = AddJog("d1", "0x0004 BRI", 2);
    const std::shared_ptr<JogModule> second = AddJog("d2", "0x0004 BLI", 6);
    Start();
    ASSERT_EQ(2u, application->AcceptedModules().size());
    const std::shared_ptr<Module> earlier = Accepted(0);
    const std::shared_ptr<Module> later = Accepted(1);
    Write();
    EXPECT_EQ(Requests{1}, first->BrakeRequests()) << "each dial is braked at its announcement";
    EXPECT_EQ(Requests{1}, second->BrakeRequests());

    std::string printed = Report(*later, {{0, true}});
    printed += Report(*earlier, {{0, true}, {2, true}});
    EXPECT_EQ((Requests{1, 0}), second->BrakeRequests()) << "the earlier dial's turn releases the later one";
    EXPECT_EQ(Requests{1}, first->BrakeRequests());
    printed += Report(*later, {{0, false}, {3, false}});
    application->OnKeyPressed('b');
    Write();
    EXPECT_EQ((Requests{1, 0, 1}), second->BrakeRequests());
    EXPECT_EQ(Requests{1}, first->BrakeRequests());
    EXPECT_EQ(Id(*later) + " Brake on     0/72   0 \n" + Id(*earlier) + " Brake on     0/72   0 \n" + Id(*earlier) +
                  " Brake on     2/72   2 \n" + Id(*later) + " Brake off    2/72   0 \n" + Id(*later) +
                  " Brake off    5/72   3 \n",
              printed);
}

// A module with neither keys nor a dial is refused; a module with the plain
// LED feature gets its LEDs red but LED 0 dark, and each pressed key's LED
// turns white and stays so.
TEST_F(DialApplicationTest, PlainLedsShowThePressedKeysAndBareModulesAreRefused)
{
    Start();
    const auto make = [](bool features) {
        auto communication = std::make_unique<Fakes::FakeCommunication>(1, PanelRecord(ModuleType::A_10Buttons, 14));
        const std::shared_ptr<Module> module = Module::Create(
            std::move(communication),
            std::make_shared<Oru::Testing::FakeModuleInformation>(ModuleType::A_10Buttons, ModulePosition::Top),
            &IController::IgnoreButtonsUpdated, nullptr);
        if (features)
            module->AddFeatures(nullptr, nullptr);
        return module;
    };
    EXPECT_FALSE(application->OnConnected(make(false)));

    const std::shared_ptr<Module> module = make(true);
    ASSERT_TRUE(module->Has<Features::LedsFeature>());
    EXPECT_TRUE(application->OnConnected(module));
    auto& leds = module->Get<Features::LedsFeature>();
    auto& keys = module->Get<Features::KeysFeature>();
    const auto is = [&leds](int led, SystemColor color) {
        const Features::ColorRgb rgb = leds.GetPalette()[color];
        return leds.GetColor(led) == rgb && leds.GetAlternateColor(led) == rgb;
    };
    EXPECT_TRUE(is(0, SystemColor::Black));
    for (int led = 1; led < leds.GetCount(); ++led)
        EXPECT_TRUE(is(led, SystemColor::Red)) << "LED " << led;
    keys.SetValue(*module, 4, NotifyingModule::JustPressed);
    keys.SetValue(*module, 4, NotifyingModule::JustReleased);
    EXPECT_TRUE(is(4, SystemColor::White));
    EXPECT_TRUE(is(3, SystemColor::Red));
}

TEST_F(DialApplicationTest, BannerIsLoggedAtInfo)
{
    Start();
    logger.Clear();
    application->Banner();
    EXPECT_EQ(std::vector<std::string>{"Dial sample ready tessolan mode\nEscape or ctrl+C on PC to stop application.\n"
                                       "On the remote, use the dial and press any key to brake (b key on PC)."},
              logger.MessagesAt(Level::Info));
}

namespace {

// The program running on its own thread, its standard output captured from the start of Run.
class DialRunTest : public DialApplicationTest
{
protected:
    void TearDown() override
    {
        if (main.joinable()) {
            application->Stop();
            main.join();
        }
        DialApplicationTest::TearDown();
    }

    void Run()
    {
        arguments = std::make_unique<Arguments>();
        testing::internal::CaptureStdout();
        application = std::make_unique<DialProbe>(arguments->Count(), arguments->Vector());
        testing::internal::GetCapturedStdout();
        application->library = library;
        testing::internal::CaptureStdout();
        main = std::thread([this] { result = application->Run(); });
    }

    // Escape to the program and the end of Run; what Run printed.
    std::string Escape()
    {
        input.Write("\033");
        main.join();
        return testing::internal::GetCapturedStdout();
    }

    // `count` modules accepted, all started.
    bool Started(std::size_t count) const
    {
        const auto modules = application->AcceptedModules();
        if (modules.size() != count)
            return false;
        for (const auto& module : modules) {
            if (module->GetRunState() != Module::Started)
                return false;
        }
        return true;
    }

    // Waits for each step in turn; the first one that did not come, or empty.
    bool Wait(const char* step, const std::function<bool()>& done)
    {
        if (missing.empty() && !Oru::Testing::WaitUntil(done))
            missing = step;
        return missing.empty();
    }

    std::thread main;
    int result = -2;
    std::string missing;
};

} // namespace

// Escape read by the main loop while only a buttons module is there changes
// nothing; a jog module plugged in later is announced on a waiter thread,
// started and braked by the next write pass, and its report of the brake is
// printed; then Escape ends Run.
TEST_F(DialRunTest, EscapeWaitsForADialModuleThatArrivesLater)
{
    const std::shared_ptr<NotifyingModule> buttons = AddButtons();
    Run();
    Wait("the start", [&] { return Started(1) && buttons->Notifying(); });
    input.Write("\033");
    Wait("the main loop's read of Escape", [] {
        int pending = 0;
        return ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending == 0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const bool stoppedByEscape = application->_stop.load();

    const auto jog = std::make_shared<JogModule>(PanelRecord(ModuleType::D_Jog, 2));
    // The event arrives inside the next transfer: the main loop's blink writes make them.
    library->Plug(FakeUsbLibrary::Module("d", "0x0004 BRI"), jog);
    Wait("the announcement", [&] { return application->AcceptedModules().size() == 2; });
    Wait("the brake", [&] { return jog->BrakeRequests() == Requests{1}; });
    Wait("the start", [&] { return Started(2) && jog->Notifying(); });
    Wait("its report", [&] {
        for (const auto& module : application->AcceptedModules()) {
            if (module->Has<Features::DialFeature>() && module->Get<Features::DialFeature>().GetBrake())
                return true;
        }
        return false;
    });
    const std::string output = Escape();
    EXPECT_FALSE(stoppedByEscape) << "Escape stopped the program before a dial module was known";
    EXPECT_EQ("", missing);
    EXPECT_EQ(0, result);
    EXPECT_NE(std::string::npos, output.find(" DBRI Brake on ")) << output;
}

// A whole run with both modules at start: the brake of the announcement shows
// once the module reports it; a turn releases it, a module key brakes it
// again, each through the module's reports; Escape ends Run.
TEST_F(DialRunTest, BrakeFollowsTheModulesReports)
{
    const std::shared_ptr<JogModule> jog = AddJog("d", "0x0004 BRI", 2);
    const std::shared_ptr<NotifyingModule> buttons = AddButtons();
    Run();
    std::string id;
    const auto braked = [&] { return application->AcceptedModules()[0]->Get<Features::DialFeature>().GetBrake(); };
    if (Wait("the start", [&] { return Started(2) && jog->Notifying() && buttons->Notifying(); }))
        id = Id(*application->AcceptedModules()[0]);
    Wait("the brake of the announcement", [&] { return jog->BrakeRequests() == Requests{1} && jog->Braked(); });
    Wait("its report", braked);
    if (missing.empty())
        jog->Turn(3);
    Wait("the release", [&] { return jog->BrakeRequests() == Requests{1, 0} && !jog->Braked(); });
    Wait("its report", [&] { return !braked(); });
    if (missing.empty())
        buttons->SetKey(4, NotifyingModule::JustPressed);
    Wait("the brake by the key", [&] { return jog->BrakeRequests() == Requests{1, 0, 1}; });
    // The main loop prints the report's line before it reads Escape.
    Wait("its report", braked);
    const std::string output = Escape();
    ASSERT_EQ("", missing) << output;
    EXPECT_EQ(0, result);
    EXPECT_EQ(id + " Brake on     0/72   0 \n" + id + " Brake on     3/72   3 \n" + id + " Brake off    3/72   0 \n" +
                  id + " Brake on     3/72   0 \n",
              output);
}
