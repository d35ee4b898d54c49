// The sample framework's command line: the start-up options read by the constructor and the per-run device lists.
#include "Common/ApplicationProbe.h"

#include "Oru/DevireController/Communication/PacketLoggerFlags.h"
#include "Oru/Wy/Core/Exception.h"

#include "support/SampleTexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Oru::DevireController::ModuleType;
using Oru::DevireController::Communication::PacketLoggerFlags;
using Oru::Testing::ApplicationProbe;
using Oru::Testing::Arguments;
using Level = oru::logging::ILogger::Level;

namespace {

// What the members hold after construction; the defaults are those of no arguments.
struct Expected
{
    // The three number fields have the members' own width and sign, which set the limits the cases
    // test: 65536 is too big for this one, 4294967296 for the delay, and only the offset accepts a
    // negative number such as -5.
    uint16_t blink = 1000;
    uint32_t delay = 50000;
    int iconsOffset = 0;
    // Two more expectations derive from this value: any flag set means packet log level Trace and
    // a present `_decorate`, while zero means Fatal and none.
    uint32_t flags = 0;
    Level startLevel = Level::Debug;
    // Separate from the start level because the options move them independently: "trace" and
    // "silent" change only the start level, "start" and "startup" only this one.
    Level runLevel = Level::Debug;
    bool testDriver = false;
    // One value stands for both the lever and the dial filter, since the single option switches
    // the two together.
    bool filtering = true;
    // The constructor ends its output with an empty line even when it has nothing to report, so a
    // message case expects its own line and then this newline.
    std::string output = "\n";
    bool refused = false;
};

struct StartupCase
{
    // Also becomes the last part of the test's name, so it must be unique within the table and
    // hold only letters, digits and underscores; googletest rejects other names when it registers
    // the tests.
    const char* name;
    // Written without the program name, which Arguments puts in front: {"delay", "0"} reaches the
    // constructor as "probe", "delay", "0".
    std::vector<std::string> arguments;
    // Changes the defaults into what this case expects.
    std::function<void(Expected&)> change;
};

// Googletest finds this operator through the argument's type and prints the case by name in its
// messages, instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const StartupCase& c)
{
    return os << c.name;
}

class ApplicationStartupOptionsTest : public testing::TestWithParam<StartupCase>
{
};

// The lambda captures a copy because it runs long after this call has returned, when the test
// applies it; a reference to the parameter would dangle by then.
std::function<void(Expected&)> Blink(uint16_t value)
{
    return [value](Expected& e) { e.blink = value; };
}
std::function<void(Expected&)> Delay(uint32_t value)
{
    return [value](Expected& e) { e.delay = value; };
}
std::function<void(Expected&)> Offset(int value)
{
    return [value](Expected& e) { e.iconsOffset = value; };
}
// The run level is left at its default whatever `start` is, so a case like "trace" also checks
// that the option does not touch it.
std::function<void(Expected&)> Flags(uint32_t value, Level start = Level::Debug)
{
    return [value, start](Expected& e) {
        e.flags = value;
        e.startLevel = start;
    };
}
// Must stay above the table: objects in one source file are initialised in order of definition,
// and the table copies this function while it is being built.
const std::function<void(Expected&)> Defaults = [](Expected&) {};
// The option is refused with its message; its member keeps the default.
std::function<void(Expected&)> Refused(const std::string& typed)
{
    // `typed` is the option as the message quotes it, with letter case and prefix kept. An option
    // and value given as two arguments are joined by a space, so "blink", "-1" is reported as
    // "blink -1".
    return [typed](Expected& e) {
        e.output = "Invalid option " + typed + "\n\n";
        e.refused = true;
    };
}

// Flags given together are combined by OR: "write" is 0x14 and "read" 0x18, so both give 0x1C.
// Likewise 0x93F for "com" is 0x923 with the 0x1C bits added, and 0x963 for "trace" is 0x923 with
// the 0x40 of "elapsed".
const std::vector<StartupCase> StartupCases = {
    {"NoArguments", {}, Defaults},
    {"UnknownWordsAreLeftToThePrograms", {"--foo", "device", "A"}, Defaults},
    // Value forms of the "blink" prefix, letter case and the prefixes.
    {"BlinkEquals", {"-blink=250"}, Blink(250)},
    {"BlinkColonUpperCaseTwoDashes", {"--BLINK:250"}, Blink(250)},
    {"BlinkSlashThenNextArgument", {"/blink", "250"}, Blink(250)},
    {"BlinkDoubleSlash", {"//Blink=250"}, Blink(250)},
    {"BlinkMixedPrefix", {"-/blink=250"}, Blink(250)},
    {"AnyWordBeginningWithBlinkTakesTheNext", {"blinking", "250"}, Blink(250)},
    {"BlinkAsLastArgumentChangesNothing", {"blink"}, Defaults},
    // Numbers outside the member's range are refused, never wrapped into it.
    {"BlinkOfSixteenBits", {"blink=65535"}, Blink(65535)},
    {"BlinkAboveSixteenBitsIsRefused", {"blink=65536"}, Refused("blink=65536")},
    {"NegativeBlinkIsRefused", {"blink", "-1"}, Refused("blink -1")},
    {"DelayOfThirtyTwoBits", {"delay", "4294967295"}, Delay(4294967295u)},
    {"NegativeDelayIsRefused", {"delay", "-1"}, Refused("delay -1")},
    {"DelayAboveThirtyTwoBitsIsRefused", {"--Delay=4294967296"}, Refused("--Delay=4294967296")},
    {"DelayBeyondSixtyFourBitsIsRefused", {"delay:99999999999999999999"}, Refused("delay:99999999999999999999")},
    {"NegativeOffset", {"offset", "-5"}, Offset(-5)},
    {"OffsetBeyondIntIsRefused", {"iconsOffset", "2147483648"}, Refused("iconsOffset 2147483648")},
    {"TextThatIsNoNumberReadsAsZero", {"delay", "soon"}, Delay(0)},
    {"ANumberBeforeTextIsRead", {"delay", "20ms"}, Delay(20)},
    {"ThreePrefixCharactersAreTooMany", {"///blink=250"}, Defaults},
    // "noblink" is tested before the "blink" prefix.
    {"NoblinkSwitchesBlinkingOff", {"noblink"},
     [](Expected& e) {
         // The same value that "blink=65535" leaves, so only the extra output line tells the two
         // cases apart.
         e.blink = 0xFFFF;
         e.output = "call::DeactivateOledBlinking()\n\n";
     }},
    {"DelayZero", {"delay", "0"}, Delay(0)},
    {"DelayEquals", {"--DELAY=10"}, Delay(10)},
    {"DelayColon", {"delay:7"}, Delay(7)},
    {"DelayAsLastArgumentChangesNothing", {"delay"}, Defaults},
    {"IconsOffsetTakesTheNext", {"iconsOffset", "100"}, Offset(100)},
    {"OffsetAnyCase", {"/OFFSET", "7"}, Offset(7)},
    {"IconsOffsetAsLastArgumentStaysZero", {"iconsOffset"}, Defaults},
    // Trace flags: "debug" and "trace" only when none are set yet.
    {"Debug", {"debug"}, Flags(0x923)},
    {"Full", {"full"}, Flags(0x923)},
    {"Trace", {"trace"}, Flags(0x963, Level::Trace)},
    {"Verbose", {"-VERBOSE"}, Flags(0x963, Level::Trace)},
    {"ProtocolThenDebugKeepsProtocol", {"protocol", "debug"}, Flags(0x20)},
    {"DebugThenProtocolAddsIt", {"debug", "protocol"}, Flags(0x923 | 0x20)},
    {"Elapsed", {"elapsed"}, Flags(0x40)},
    {"Timeout", {"timeout"}, Flags(0x80)},
    {"Write", {"write"}, Flags(0x14)},
    {"Read", {"read"}, Flags(0x18)},
    {"WriteAndRead", {"write", "read"}, Flags(0x1C)},
    {"Com", {"com"}, Flags(0x93F)},
    {"Communication", {"Communication"}, Flags(0x93F)},
    {"Silent", {"silent"}, Flags(0, Level::NoLog)},
    {"Quiet", {"quiet"}, Flags(0, Level::NoLog)},
    {"StartKeepsTheRunLevelAtInfo", {"start"}, [](Expected& e) { e.runLevel = Level::Info; }},
    {"Startup", {"startup"}, [](Expected& e) { e.runLevel = Level::Info; }},
    {"TestDriver", {"-testdriver"}, [](Expected& e) { e.testDriver = true; }},
    {"NoFiltering", {"nofilering"}, [](Expected& e) { e.filtering = false; }},
};

} // namespace

// The options' effects on the members, one case per option form.
TEST_P(ApplicationStartupOptionsTest, SetsTheMembersAsTheOptionSays)
{
    // Starts from the defaults for every case, so a case names only what it changes and the checks
    // below also catch an option that alters an unrelated member.
    Expected expected;
    GetParam().change(expected);
    Arguments arguments(GetParam().arguments);
    // Capturing has to begin before the construction, because the constructor itself reads the
    // options and writes the messages.
    testing::internal::CaptureStdout();
    ApplicationProbe application(arguments);
    EXPECT_EQ(expected.output, testing::internal::GetCapturedStdout());

    EXPECT_EQ(expected.blink, application._blinkInterval);
    EXPECT_EQ(expected.delay, application._delay);
    EXPECT_EQ(expected.iconsOffset, application._iconsOffset);
    EXPECT_EQ(expected.flags, static_cast<uint32_t>(application._packetLoggerFlags));
    EXPECT_EQ(expected.startLevel, application._startLogLevel);
    EXPECT_EQ(expected.runLevel, application._runLogLevel);
    // Not stored in the case but worked out from the flags: "read" gives 0x18 and so Trace,
    // "silent" gives 0 and so Fatal.
    EXPECT_EQ(expected.flags != 0 ? Level::Trace : Level::Fatal, application._packetLogLevel);
    EXPECT_EQ(expected.testDriver, application._testDriver);
    EXPECT_EQ(expected.filtering, application._leverFiltering);
    EXPECT_EQ(expected.filtering, application._dialFiltering);
    EXPECT_EQ(expected.refused, application._optionsRefused);
    // "silent" names the configuration "none", which does not open and so is dropped.
    EXPECT_EQ("", application._loggingConfiguration);
    // Packet tracing wraps the modules that arrive only when set at start.
    EXPECT_EQ(expected.flags != 0, static_cast<bool>(application._decorate));
    EXPECT_EQ(nullptr, application._logger) << "no logging back end is registered";
}

INSTANTIATE_TEST_SUITE_P(Options, ApplicationStartupOptionsTest, testing::ValuesIn(StartupCases),
                         [](const testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

namespace {

// This text and the help text are defined ahead of the device table, whose initialiser reads them
// to build the expected output.
const char* const DeviceSyntax = Oru::Testing::SampleDeviceSyntax;

const char* const Help = Oru::Testing::SampleHelp;

struct DeviceCase
{
    const char* name;
    std::vector<std::string> arguments;
    // What Parse returns: 0 when the last list was good or there was none, 1 when it was empty or
    // held an unknown device.
    int result;
    // Compared in order and with duplicates: "Tbar" and "lever" both name C_TBar, which is
    // therefore expected twice. Devices read before an unknown one stay in the list.
    std::vector<ModuleType> wanted;
    std::vector<ModuleType> rejected;
    // Only what Parse writes; the constructor's output is captured separately and dropped.
    std::string output;
};

std::ostream& operator<<(std::ostream& os, const DeviceCase& c)
{
    return os << c.name;
}

class ApplicationDeviceListTest : public testing::TestWithParam<DeviceCase>
{
};

const std::vector<DeviceCase> DeviceCases = {
    {"NoDeviceOption", {"debug"}, 0, {}, {}, ""},
    {"DeviceLetters", {"device", "A", "B"}, 0, {ModuleType::A_10Buttons, ModuleType::B_7Buttons}, {}, ""},
    {"FilterWithAliasesAndNames",
     {"-FILTER", "10V2", "Tbar", "D Jog", "lever", "dial"},
     0,
     {ModuleType::G_10ButtonsV2, ModuleType::C_TBar, ModuleType::D_Jog, ModuleType::C_TBar, ModuleType::D_Jog},
     {},
     ""},
    {"AllIsTheAnyType", {"device", "all"}, 0, {ModuleType::All}, {}, ""},
    {"ADashEndsTheList", {"device", "A", "-debug", "B"}, 0, {ModuleType::A_10Buttons}, {}, ""},
    {"Reject", {"reject", "E"}, 0, {}, {ModuleType::E_10Buttons}, ""},
    {"Ignore", {"/ignore", "F"}, 0, {}, {ModuleType::F_4Buttons}, ""},
    {"Disable", {"Disable", "C"}, 0, {}, {ModuleType::C_TBar}, ""},
    {"DeviceAsLastArgumentShowsTheHelp", {"device"}, 1, {}, {}, Help},
    {"UnknownDeviceShowsTheSyntax",
     {"device", "A", "bogus"},
     1,
     {ModuleType::A_10Buttons},
     {},
     std::string("Unknown device bogus\n") + DeviceSyntax},
    // The result is the last list's: a later good list hides an earlier error.
    {"LaterListHidesTheError", {"device", "bogus", "reject", "B"}, 0, {}, {ModuleType::B_7Buttons},
     std::string("Unknown device bogus\n") + DeviceSyntax},
};

} // namespace

// What each device option leaves in the lists, the result and the text it writes.
TEST_P(ApplicationDeviceListTest, FillsTheListsAndReports)
{
    const DeviceCase& expected = GetParam();
    Arguments arguments(expected.arguments);
    // Two captures, one after the other, keep the constructor's empty line out of the comparison.
    // The first must be fetched before the second starts, since googletest allows one capture of
    // standard output at a time.
    testing::internal::CaptureStdout();
    ApplicationProbe application(arguments);
    testing::internal::GetCapturedStdout();

    testing::internal::CaptureStdout();
    // Runs inside the second capture and before the lists are compared, because this call is what
    // fills them.
    EXPECT_EQ(expected.result, application.Parse());
    EXPECT_EQ(expected.output, testing::internal::GetCapturedStdout());
    EXPECT_EQ(expected.wanted, application._wantedType);
    EXPECT_EQ(expected.rejected, application._rejectType);
}

INSTANTIATE_TEST_SUITE_P(Options, ApplicationDeviceListTest, testing::ValuesIn(DeviceCases),
                         [](const testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

// One application per process: a second one is refused before it changes
// anything, and the first one's end makes room for the next.
TEST(ApplicationInstanceTest, SecondApplicationIsRefusedUntilTheFirstIsGone)
{
    // Both command lines live outside the inner block, since the second is used again after the
    // first application is gone.
    Arguments first({"blink=300"});
    Arguments second({"blink=400"});
    testing::internal::CaptureStdout();
    {
        ApplicationProbe application(first);
        try {
            // The constructor throws, so `refused` never becomes a complete object and its
            // destructor does not run; the first application stays the current one.
            ApplicationProbe refused(second);
            ADD_FAILURE() << "a second application was constructed";
        } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
            EXPECT_STREQ("PreCondition !_instance", e.what());
        }
        // Still the first command line's 300, not 400, so the refused construction left the
        // running application's options alone.
        EXPECT_EQ(300, application._blinkInterval);
    }
    // The closing brace above has destroyed the first application, so the same arguments that were
    // refused are now accepted.
    ApplicationProbe next(second);
    EXPECT_EQ(400, next._blinkInterval);
    // One newline comes from the first application and one from the third construction; a third
    // newline would mean that the refused one got as far as writing.
    EXPECT_EQ("\n\n", testing::internal::GetCapturedStdout()) << "the refused one wrote nothing";
}
