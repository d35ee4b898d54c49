// The command line of the vorduc program read in-process: prefixes, the two tables, numbers and the sector rules; the signal handler's two steps.
#include "vorduc/Application.h"
#include "vorduc/FadeBorder.h"
#include "vorduc/Trace.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Oru::Testing {
namespace {

using DevireController::Vorduc::Application;
using DevireController::Vorduc::ModuleMode;
using DevireController::Vorduc::ModuleType;

// Feeds whole command lines to ParseArguments in-process and compares what they leave in the
// application, in its options and in the global flags. Parse turns a word list into an argv,
// collects standard output in `output` and passes on both the return value and exceptions. A table
// of option cases drives one parameterised test, and each row gets its own Application and
// Options; the tests after it cover early ends, the banner and refused values. The last test calls
// the signal handler inside child processes, because the handler may end the process that calls
// it.
class ApplicationOptionsTest : public ::testing::Test
{
protected:
    // These two flags live outside the fixture, so a row such as -force -m or -fadeborder would
    // otherwise still be in effect for the next test of the same process.
    void TearDown() override
    {
        monitoring = false;
        fadeBorder = false;
    }

    // Reads `words` as the arguments after the program name; true when the run goes on.
    bool Parse(const std::vector<std::string>& words)
    {
        // A copy, because argv needs writable characters and `words` is const. It must outlive the
        // ParseArguments call, since argv only points into it.
        std::vector<std::string> arguments = words;
        arguments.insert(arguments.begin(), "vorduc");
        std::vector<char*> argv;
        // The pointers are taken after the program name is inserted; an insert later on could move
        // the strings and leave argv dangling.
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        // Ends the list with a null pointer as main's argv does; the count passed below leaves
        // this entry out.
        argv.push_back(nullptr);
        ::testing::internal::CaptureStdout();
        bool goesOn = false;
        try {
            goesOn = application.ParseArguments(static_cast<int>(arguments.size()), argv.data(), options, result);
        } catch (...) {
            // The capture has to end on this path too: GoogleTest allows one stdout capture at a
            // time, so an open one would abort the next Parse.
            output = ::testing::internal::GetCapturedStdout();
            throw;
        }
        output = ::testing::internal::GetCapturedStdout();
        return goesOn;
    }

    Application application;
    Application::Options options;
    // Starts at a value other than the expected 0, so a check for 0 shows that the parser really
    // stored a result.
    int result = -5;
    std::string output;
};

struct OptionCase
{
    // The arguments in the order they are read; the order matters for rows such as -last:250
    // before -writeScreens.
    std::vector<std::string> words;
    // Gets the application and the options after the reading; rows about global flags ignore both
    // parameters and read the globals directly.
    std::function<bool(const Application&, const Application::Options&)> check;
    const char* what;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's text in failure messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const OptionCase& option, std::ostream* os)
{
    *os << option.what;
}

// Takes only the parameter interface, because TestWithParam would bring in a second
// ::testing::Test base beside the one in the fixture.
class ApplicationOptionCaseTest : public ApplicationOptionsTest, public ::testing::WithParamInterface<OptionCase>
{
};

using A = const Application&;
using O = const Application::Options&;

// Rows for ignored words compare against the defaults, which are interval 20, first sector 1 and
// last sector 246. Numbers too wide for their field lose the high bits: -s:258 leaves 258 - 256 =
// 2, and -last:-1 leaves 65535. Choosing the screens moves first sector 1 to 247, and a last
// sector of 246 or less to 254, so 100 becomes 254 while 250 stays.
const OptionCase OptionCases[] = {
    // Prefixes and whole names.
    {{"-info"}, [](A, O o) { return o.info; }, "-info"},
    {{"--info"}, [](A, O o) { return o.info; }, "--info"},
    {{"/info"}, [](A, O o) { return o.info; }, "/info"},
    {{"/-info"}, [](A, O o) { return o.info; }, "/-info"},
    {{"-INFO"}, [](A, O o) { return o.info; }, "case ignored"},
    {{"info"}, [](A, O o) { return !o.info; }, "no prefix: ignored"},
    {{"-inf", "-infos"}, [](A, O o) { return !o.info; }, "only whole names"},
    {{"-logFlashIcons"}, [](A, O o) { return o.dir; }, "logFlashIcons chooses dir"},
    {{"-unknown:3", "-x"}, [](A, O o) { return !o.info && o.interval == 20 && o.lastSector == 246; }, "unknown"},
    // Table A before table B, ':' before '='.
    {{"-firmware"},
     [](A, O o) { return o.mode == ModuleMode::BootLoader && o.firmwareFile.empty(); },
     "firmware alone: boot loader"},
    {{"-firmware:x.hex"},
     [](A, O o) { return o.mode == ModuleMode::BootLoader && o.firmwareFile == "x.hex"; },
     "firmware file: boot loader"},
    {{"-w"}, [](A, O o) { return o.waitForever; }, "-w waits without end"},
    {{"-wait:2"}, [](A, O o) { return !o.waitForever && o.waitCount == 2; }, "-wait:2"},
    {{"-screen"}, [](A a, O) { return a._screen == 0; }, "-screen alone"},
    {{"-screen:2"}, [](A a, O) { return a._screen == 2; }, "-screen:2"},
    {{"/S=3"}, [](A a, O) { return a._screen == 3; }, "/S=3"},
    {{"-in=dir"}, [](A a, O) { return a._inputDirectory == "dir"; }, "-in=dir"},
    {{"-in:a=b"}, [](A a, O) { return a._inputDirectory == "a=b"; }, "':' before '='"},
    {{"-in=a:b"}, [](A a, O) { return a._inputDirectory.empty(); }, "name before ':' is in=a"},
    {{"-out:o/"}, [](A a, O) { return a._outputDirectory == "o/"; }, "-out"},
    {{"-sector", "-bar"}, [](A, O o) { return o.firstSector == 1 && !o.bar; }, "table B without separator"},
    // Numbers.
    {{"-f:20ms"}, [](A, O o) { return o.interval == 20; }, "20ms gives 20"},
    {{"-frequency:30"}, [](A, O o) { return o.interval == 30; }, "-frequency:30"},
    {{"-freq:31"}, [](A, O o) { return o.interval == 31; }, "-freq:31"},
    {{"-stateFrequency:32"}, [](A, O o) { return o.interval == 32; }, "-stateFrequency:32"},
    {{"-fr:30"}, [](A, O o) { return o.interval == 20; }, "-fr:30 ignored"},
    {{"-r:1"}, [](A, O o) { return !o.interactive; }, "-r:1 ignored"},
    {{"-r"}, [](A, O o) { return o.interactive; }, "-r"},
    {{"-interactive", "-run:0"}, [](A, O o) { return !o.interactive; }, "-run:0 clears"},
    {{"-sector: 7"}, [](A, O o) { return o.firstSector == 7; }, "leading blank"},
    {{"-sector:+8"}, [](A, O o) { return o.firstSector == 8; }, "sign"},
    {{"-sector:65537"}, [](A, O o) { return o.firstSector == 1; }, "16-bit cut"},
    {{"-last:-1"}, [](A, O o) { return o.lastSector == 65535; }, "16-bit cut of -1"},
    {{"-s:258"}, [](A a, O) { return a._screen == 2; }, "8-bit cut"},
    {{"-bar:-1"}, [](A, O o) { return o.bar && o.barValue == 255; }, "8-bit cut of -1"},
    {{"-bar:50"}, [](A, O o) { return o.bar && o.barValue == 50; }, "-bar:50"},
    {{"-contrast:300", "-top:1", "-bottom:2", "-background:3"},
     [](A a, O) { return a._contrast == 44 && a._top == 1 && a._bottom == 2 && a._background == 3; },
     "stored 8-bit options"},
    {{"-debounceTimeJog:70000", "-debounceSpanJog:257", "-debounceTimeLever:5", "-debounceSpanLever:6"},
     [](A a, O) {
         // The times keep 16 bits and the spans 8: 70000 - 65536 = 4464 and 257 - 256 = 1.
         return a._debounceTimeJog == 4464 && a._debounceSpanJog == 1 && a._debounceTimeLever == 5 &&
                a._debounceSpanLever == 6;
     },
     "stored debounce options"},
    {{"-addr40:1", "-addr41:2", "-addr42:65536", "-led"},
     [](A a, O) { return a._addr40 == 1 && a._addr41 == 2 && a._addr42 == 0 && a._led; },
     "stored PWM options and led"},
    {{"-export:5"}, [](A a, O) { return a._exportFormat == 0; }, "export value: no effect"},
    {{"/offset:5"},
     [](A a, O o) { return o.firstSector == 1 && o.lastSector == 246 && a._screen == 255 && !o.writeIcons; },
     "offset: listed in the help, read by nothing"},
    // verify: a path or a number.
    {{"-verify:x.HEX"},
     [](A a, O o) { return a._verify && o.firmwareFile == "x.HEX" && o.mode == ModuleMode::BootLoader; },
     "verify path"},
    {{"-firmware:a.hex", "-verify:1"}, [](A a, O o) { return a._verify && o.firmwareFile == "a.hex"; }, "verify:1"},
    {{"-verify", "-verify:0"}, [](A a, O) { return !a._verify; }, "verify:0 clears"},
    // The screens' sector rules and sector 0.
    {{"-screens"}, [](A, O o) { return o.writeScreens && o.firstSector == 247 && o.lastSector == 254; }, "screens"},
    {{"-sector:250", "-screens"}, [](A, O o) { return o.firstSector == 250 && o.lastSector == 254; }, "sector kept"},
    {{"-screens", "-last:250"}, [](A, O o) { return o.firstSector == 247 && o.lastSector == 250; }, "last after"},
    {{"-last:250", "-writeScreens"}, [](A, O o) { return o.lastSector == 250; }, "last above 246 kept"},
    {{"-last:100", "-writeScreens"}, [](A, O o) { return o.lastSector == 254; }, "last of 246 or less"},
    {{"-sector:0"}, [](A, O o) { return o.firstSector == 1; }, "sector 0 becomes 1"},
    {{}, [](A, O o) { return o.firstSector == 1 && o.lastSector == 246 && o.interval == 20; }, "defaults"},
    // Choices.
    {{"-boot"}, [](A, O o) { return o.mode == ModuleMode::BootLoader && o.reset; }, "boot"},
    {{"-bootloader"}, [](A, O o) { return o.mode == ModuleMode::BootLoader && o.reset; }, "bootloader"},
    {{"-test"}, [](A, O o) { return o.mode == ModuleMode::Test; }, "test"},
    {{"-read"}, [](A, O o) { return o.readIcons && o.readScreens; }, "read"},
    {{"-default"}, [](A, O o) { return o.writeIcons && o.writeScreens; }, "default"},
    {{"-validateFlash"}, [](A, O o) { return o.flashValidation; }, "validateFlash"},
    {{"-erase", "-crc", "-raw", "-oledRaw"}, [](A, O o) { return o.erase && o.crc && o.raw && o.oledRaw; }, "more"},
    {{"-convert"},
     [](A a, O o) {
         // With no format chosen before it, -convert takes 32; the next row shows that the 8 set
         // by an earlier -dot is kept.
         return !a._useBuiltInImages && !a._writeToDevice && a._exportFormat == 32 && o.writeIcons && o.writeScreens;
     },
     "convert"},
    {{"-dot", "-convert"}, [](A a, O) { return a._exportFormat == 8; }, "convert keeps a format"},
    {{"-ico"}, [](A a, O) { return !a._writeToDevice && a._exportFormat == 4 && a._useBuiltInImages; }, "ico"},
    {{"-external", "-export"}, [](A a, O) { return !a._useBuiltInImages && a._exportFormat == 32; }, "external"},
    {{"-d:jog"}, [](A a, O) { return a._moduleService.GetSelectedType() == ModuleType::D_Jog; }, "-d:jog"},
    {{"-module=tbar"}, [](A a, O) { return a._moduleService.GetSelectedType() == ModuleType::C_TBar; }, "tbar"},
    {{"-force", "-m"}, [](A, O o) { return monitoring && o.mode == ModuleMode::Normal; }, "force and monitoring"},
    {{"-fadeborder"}, [](A, O) { return fadeBorder; }, "fadeborder"},
    {{"-verbose", "-debug", "-quiet"}, [](A, O) { return !verbose && !debug; }, "quiet"},
    {{"-v:0"}, [](A, O) { return !verbose; }, "-v:0"},
};

TEST_P(ApplicationOptionCaseTest, ReadsTheOption)
{
    // Stops here if the reading ended early, since the options would then be incomplete and the
    // row's check would mislead.
    ASSERT_TRUE(Parse(GetParam().words));
    EXPECT_TRUE(GetParam().check(application, options));
}

INSTANTIATE_TEST_SUITE_P(Table, ApplicationOptionCaseTest, ::testing::ValuesIn(OptionCases));

// help, version and the built-in icon list end the reading at once: later arguments are not read.
TEST_F(ApplicationOptionsTest, HelpVersionAndIconListEndTheReading)
{
    // The second word is the probe: had the reading gone on after the first one, -info would have
    // set options.info. The options are shared by all rounds, so a flag set in one round would
    // also fail the later ones.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"/?", "-info"}, {"--HELP", "-info"}, {"/-h", "-info"}, {"-version", "-info"},
             {"-log_embeddedIcons", "-info"}}) {
        // Set back in each round, or the 0 from the round before would satisfy the check below.
        result = -5;
        EXPECT_FALSE(Parse(words)) << words[0];
        EXPECT_EQ(0, result) << words[0];
        EXPECT_FALSE(options.info) << words[0];
    }
    // With a value attached the word no longer asks for the version, and the reading goes on.
    EXPECT_TRUE(Parse({"-version:1"}));
}

TEST_F(ApplicationOptionsTest, VerboseShowsTheBanner)
{
    EXPECT_TRUE(Parse({"-v:1"}));
    EXPECT_EQ("vorduc 1.0.0\n", output);
    // The flag is global and outlasts the first Parse, so it is cleared to let the second call
    // start quiet.
    verbose = false;
    EXPECT_TRUE(Parse({"-info"}));
    EXPECT_EQ("", output);
}

// Values that are no numbers, an unknown module word and a verify value that is neither.
TEST_F(ApplicationOptionsTest, BadValuesThrowWithTheValue)
{
    struct Bad
    {
        std::vector<std::string> words;
        // Null where only the exception type is checked, as for the unknown module word.
        const char* message;
    };
    // A verify value ending in .hex counts as a path only while no firmware file is set: after
    // -firmware:a.hex, b.hex is read as a number and refused. Plain "hex" without a dot is no path
    // either. An empty value, as in -bar:, is refused as well and leaves the message with nothing
    // after the colon.
    const Bad cases[] = {
        {{"-sector:abc"}, "option value is no number: abc"},
        {{"-w:x"}, "option value is no number: x"},
        {{"-bar:"}, "option value is no number: "},
        {{"-export:e"}, "option value is no number: e"},
        {{"-verify:file.bin"}, "option value is no number: file.bin"},
        {{"-firmware:a.hex", "-verify:b.hex"}, "option value is no number: b.hex"},
        {{"-verify:hex"}, "option value is no number: hex"},
        {{"-device:nothing"}, nullptr},
    };
    for (const Bad& bad : cases) {
        try {
            Parse(bad.words);
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and fails the whole test.
            ADD_FAILURE() << bad.words.back() << " was read";
        } catch (const std::invalid_argument& error) {
            if (bad.message != nullptr) {
                EXPECT_EQ(std::string(bad.message), error.what());
            }
        }
    }
    // A number too large for a 32-bit integer raises out_of_range instead of being cut. That type
    // does not derive from invalid_argument, so it cannot share the loop above.
    EXPECT_THROW(Parse({"-last:99999999999"}), std::out_of_range);
}

} // namespace
} // namespace Oru::Testing

namespace Oru::Testing {
namespace {

using DevireController::Vorduc::Application;

// The first SIGINT or SIGTERM only sets the stop flag and records the signal;
// a second signal, or SIGSEGV, takes the default action at once. Each case
// runs in a child, since the recorded signal stays for the process.
TEST(ApplicationSignalDeathTest, FirstSignalRecordsSecondTakesTheDefault)
{
    // The exit codes tell the failures apart: 3 means the first signal was not recorded, 4 means
    // the second one came back from the handler. The child must die of SIGINT, the second signal,
    // and not of the SIGTERM recorded first. _exit leaves without running the exit handlers
    // inherited from the test process.
    EXPECT_EXIT(
        {
            Application application;
            Application::SignalHandler(SIGTERM);
            if (!application._stop || Application::PendingSignal() != SIGTERM)
                _exit(3);
            Application::SignalHandler(SIGINT);
            _exit(4);
        },
        ::testing::KilledBySignal(SIGINT), "");
    // No signal comes before this one, so it shows that SIGSEGV does not get the recorded first
    // step that SIGTERM gets.
    EXPECT_EXIT(
        {
            Application application;
            Application::SignalHandler(SIGSEGV);
            _exit(4);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

} // namespace
} // namespace Oru::Testing
