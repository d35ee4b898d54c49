// The oleds sample in-process over the scripted USB bus with a recording logger: the icon walk for the icon range options, two OLEDs of different slot counts, disconnected modules, the stop on a key and without icon slots.
#include "Oleds/Oleds.h"

#include "Common/IconSampleFixture.h"

#include "Oru/DevireController/Fakes/FakeCommunication.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"

#include "support/FakeModuleInformation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Features::OledFeature;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;
using Oru::Testing::TypeA;
using Oru::Testing::TypeB;
using Oru::Testing::TypeE;
using Level = oru::logging::ILogger::Level;

namespace {

class OledsProbe : public Oru::Testing::Probe<Sample::OledsApplication>
{
public:
    using Probe::Probe;
    using OledsApplication::_first;
    using OledsApplication::_icon;
    using OledsApplication::_iconCount;
    using OledsApplication::_iconIndex;
    using OledsApplication::_last;
    using OledsApplication::Idle;
    using OledsApplication::Started;
};

class OledsApplicationTest : public Oru::Testing::IconSampleFixture<OledsProbe>
{
};

// A module made by hand with only the given features and no device.
std::shared_ptr<Module> BareModule(const std::vector<std::shared_ptr<Features::Feature>>& features)
{
    auto communication = std::make_unique<Fakes::FakeCommunication>(1, PanelRecord(ModuleType::A_10Buttons, 14));
    const std::shared_ptr<Module> module =
        Module::Create(std::move(communication),
                       std::make_shared<Oru::Testing::FakeModuleInformation>(ModuleType::A_10Buttons, ModulePosition::Top),
                       &IController::IgnoreButtonsUpdated, nullptr);
    for (const auto& feature : features)
        module->AddFeature(feature);
    return module;
}

bool IsIconStep(const std::string& line)
{
    return line.rfind("SetIcon(", 0) == 0;
}

struct WalkCase
{
    const char* name;
    std::vector<std::string> arguments;
    int passes;
    // The numbers in slots 0, 1, ... of the 20-slot module afterwards; the others empty.
    std::vector<uint16_t> shown;
};

std::ostream& operator<<(std::ostream& os, const WalkCase& c)
{
    return os << c.name;
}

class OledsWalkTest : public OledsApplicationTest, public testing::WithParamInterface<WalkCase>
{
};

const std::vector<WalkCase> WalkCases = {
    {"NoArgumentsStartsAfterTwo", {}, 6, {3, 4, 5, 6, 2, 3}},
    {"SlotZeroClearsTheOthersAfterAFullRound", {}, 21, {3}},
    {"AnyArgumentStartsAtFirst", {"nonsense"}, 6, {2, 3, 4, 5, 6, 2}},
    {"FirstEqualToLastShowsNothing", {"first", "5", "last", "5"}, 6, {}},
    {"OneNumberInEverySlot", {"first", "4", "last", "5"}, 6, {4, 4, 4, 4, 4, 4}},
    {"FirstBeyondLastShowsItOnce", {"first", "10", "last", "3"}, 6, {10}},
    {"LastSetsTheLimit", {"last=4"}, 5, {2, 3, 2, 3, 2}},
    {"FirstWithEquals", {"first=3"}, 6, {3, 4, 5, 6, 3, 4}},
    {"FirstWithColonAfterSlash", {"/first:3"}, 6, {3, 4, 5, 6, 3, 4}},
    {"FirstInCapitalsAfterDash", {"-FIRST", "3"}, 6, {3, 4, 5, 6, 3, 4}},
    {"WordsThatBeginWithFirst", {"firstly", "3"}, 6, {3, 4, 5, 6, 3, 4}},
    {"TwoDashesAreNoOption", {"--first", "3"}, 6, {2, 3, 4, 5, 6, 2}},
    {"FirstTakesTheNextWordAsNumber", {"first", "last", "9"}, 6, {0, 1, 2, 3, 4, 5}},
    {"FirstAtTheEndChangesNothing", {"first"}, 6, {2, 3, 4, 5, 6, 2}},
    {"FirstWithoutDigitsIsZero", {"first", "abc"}, 3, {0, 1, 2}},
    // 70000 is refused, not wrapped to 4464 (see the program's test).
    {"FirstOfSixteenBits", {"first", "65535"}, 3, {65535}},
};

} // namespace

// The numbers the walk writes, one slot per pass with the next number as
// alternate, for each form of the range options.
TEST_P(OledsWalkTest, WritesTheRangeIntoOneSlotPerPass)
{
    const WalkCase& walk = GetParam();
    Add(TypeA);
    Make(walk.arguments);
    Passes(walk.passes);
    EXPECT_EQ(Filled(walk.shown, 20), Slots(Listed(TypeA.type)));
}

INSTANTIATE_TEST_SUITE_P(IconRanges, OledsWalkTest, testing::ValuesIn(WalkCases),
                         [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// The options as read: "first last 9" consumes "last", and the 9 is skipped.
TEST_F(OledsApplicationTest, OptionsReadAsWords)
{
    Add(TypeA);
    Make({"first", "last", "9"});
    EXPECT_EQ(0, application->_first);
    EXPECT_EQ(7, application->_last);
    EXPECT_EQ(7, application->_icon);
}

// With a 20-slot and a 14-slot module the count is 20; while the index is 14
// to 19 the smaller module is cleared in every step; the walk logs each change.
TEST_F(OledsApplicationTest, SmallerModuleIsClearedBeyondItsSlots)
{
    Add(TypeA);
    Add(TypeB);
    Make({});
    EXPECT_EQ(20, application->_iconCount.load());
    const std::vector<uint16_t> round = {3, 4, 5, 6, 2, 3, 4, 5, 6, 2, 3, 4, 5, 6, 2, 3, 4, 5, 6, 2};
    Passes(14);
    EXPECT_EQ(Filled(round, 14), Slots(Listed(TypeB.type)));
    Passes(1);
    EXPECT_EQ(Filled({}, 14), Slots(Listed(TypeB.type))) << "slot 14 is beyond the smaller module";
    EXPECT_EQ(Filled(std::vector<uint16_t>(round.begin(), round.begin() + 15), 20), Slots(Listed(TypeA.type)));
    Passes(5);
    EXPECT_EQ(Filled({}, 14), Slots(Listed(TypeB.type)));
    EXPECT_EQ(Filled(round, 20), Slots(Listed(TypeA.type)));
    Passes(1);
    EXPECT_EQ(Filled({3}, 14), Slots(Listed(TypeB.type))) << "back at slot 0 for both";
    EXPECT_EQ(Filled({3}, 20), Slots(Listed(TypeA.type)));
    const std::vector<std::string> info = logger.MessagesAt(Level::Info);
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), "SetIcon(0,3)"));
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), "SetIcon(19,2)"));
}

// Steps that change nothing log nothing, and the index moves on regardless.
TEST_F(OledsApplicationTest, UnchangedStepsLogNothingAndMoveTheIndex)
{
    Add(TypeA);
    Make({"first", "10", "last", "3"});
    Passes(4);
    const std::vector<std::string> info = logger.MessagesAt(Level::Info);
    EXPECT_EQ(1, std::count_if(info.begin(), info.end(), IsIconStep));
    EXPECT_EQ(4, application->_iconIndex);
}

// A module marked disconnected that stays listed keeps getting the walk.
TEST_F(OledsApplicationTest, DisconnectedModulesAreNotSkipped)
{
    Add(TypeA);
    Add(TypeB);
    Make({});
    Passes(2);
    Listed(TypeB.type)->Disconnect();
    Passes(2);
    EXPECT_EQ(Filled({3, 4, 5, 6}, 14), Slots(Listed(TypeB.type)));
    EXPECT_EQ(Filled({3, 4, 5, 6}, 20), Slots(Listed(TypeA.type)));
}

// Any key of a taken module stops the program; the icons keep their state.
TEST_F(OledsApplicationTest, AnyKeyStops)
{
    Add(TypeA);
    Make({});
    Passes(2);
    const std::shared_ptr<Module> module = application->AcceptedModules().at(0);
    module->Get<Features::KeysFeature>().SetValue(*module, 7, NotifyingModule::JustPressed);
    EXPECT_TRUE(application->_stop.load());
    EXPECT_EQ(Filled({3, 4}, 20), Slots(module));
}

// Modules announced: those with an OLED are taken with their slots cleared
// and logged with their slot count, the others refused with " without oled.".
TEST_F(OledsApplicationTest, TakesModulesWithAnOled)
{
    Add(TypeA);
    Add(TypeE);
    Make({});
    ASSERT_EQ(1u, application->AcceptedModules().size());
    const std::shared_ptr<Module> taken = application->AcceptedModules()[0];
    EXPECT_EQ(TypeA.type, taken->GetType());
    EXPECT_EQ(Filled({}, 20), Slots(taken));
    const std::vector<std::string> info = logger.MessagesAt(Level::Info);
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), taken->GetName() + " 20 icons."));
    const std::string refused = Listed(TypeE.type)->GetName() + " without oled.";
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), refused));
    application->Started();
    EXPECT_FALSE(application->_stop.load());
}

// Without a module with icon slots the program stops once it started, with
// the Error line; an OLED without slots is taken but counts for nothing.
TEST_F(OledsApplicationTest, StopsWithoutIconSlots)
{
    Add(TypeE);
    Make({});
    EXPECT_TRUE(application->OnConnected(BareModule({std::make_shared<OledFeature>(0, 0)})));
    EXPECT_EQ(0, application->_iconCount.load());
    application->Started();
    EXPECT_TRUE(application->_stop.load());
    EXPECT_EQ(std::vector<std::string>{"no module with oled\n"}, logger.MessagesAt(Level::Error));
    application->Started();
    EXPECT_EQ(1u, logger.MessagesAt(Level::Error).size()) << "the stop is issued once";
}

// A module plugged in while the program runs is announced on a waiter thread:
// it is taken, raises the slot count and takes part in the walk.
TEST_F(OledsApplicationTest, LaterArrivalJoinsTheWalk)
{
    Add(TypeB);
    arguments = std::make_unique<Oru::Testing::Arguments>(std::vector<std::string>{"delay", "1000"});
    testing::internal::CaptureStdout();
    application = std::make_unique<OledsProbe>(arguments->Count(), arguments->Vector());
    testing::internal::GetCapturedStdout();
    application->library = library;
    int result = -2;
    std::thread main([&] { result = application->Run(); });
    const bool stepping = Oru::Testing::WaitUntil([&] {
        const std::vector<std::string> info = logger.MessagesAt(Level::Info);
        return std::any_of(info.begin(), info.end(), IsIconStep);
    });

    simulators[TypeA.device] = std::make_shared<NotifyingModule>(PanelRecord(TypeA.type, TypeA.position), TypeA.keys);
    library->Plug(Oru::Testing::FakeUsbLibrary::Module(TypeA.device, TypeA.product), simulators[TypeA.device]);
    std::shared_ptr<Module> late;
    const bool taken = Oru::Testing::WaitUntil([&] {
        const auto modules = application->AcceptedModules();
        if (modules.size() < 2)
            return false;
        late = modules[1];
        return true;
    });
    const bool counted = Oru::Testing::WaitUntil([&] { return application->_iconCount.load() == 20; });
    const bool shown = taken && Oru::Testing::WaitUntil([&] {
        const std::vector<uint16_t> icons = Icons(late);
        return std::any_of(icons.begin(), icons.end(), [](uint16_t icon) { return icon != 0; });
    });
    application->Stop();
    main.join();
    EXPECT_TRUE(stepping);
    ASSERT_TRUE(taken) << "the module plugged in later was not taken";
    EXPECT_EQ(TypeA.type, late->GetType());
    EXPECT_TRUE(counted) << "its 20 slots did not raise the count";
    EXPECT_TRUE(shown) << "the walk did not reach it";
    EXPECT_EQ(0, result);
}
