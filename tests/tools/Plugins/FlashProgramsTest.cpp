// Skivel's and Tarnwick's programs in-process on three modules of a scripted USB bus, each module's flash simulated; and their options.
#include "Skivel/main/SkivelApp.h"
#include "Tarnwick/main/TarnwickApp.h"

#include "Oru/ResourcesLibrary/Image/Input.h"
#include "Oru/ResourcesLibrary/Image/Output.h"

#include "devire-controller-samples/Common/ApplicationProbe.h"
#include "tools/Plugins/Skivel/TestPacks.h"

#include "support/ModuleWaiter.h"
#include "Skivel/ProgressFile.h"

#include "support/FakeUsbLibrary.h"
#include "support/ModuleSimulator.h"
#include "support/NotifyingModule.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::Testing;
using Oru::DevireController::Sample::SkivelApp;
using Oru::DevireController::Sample::TarnwickApp;
using Oru::ResourcesLibrary::SkivelPack;

namespace {

// A module with keys and LEDs whose flash commands reach a simulated flash.
class FlashingModule : public NotifyingModule
{
public:
    using NotifyingModule::NotifyingModule;

    // The first byte decides: flash commands are answered by the simulated flash, the rest goes to
    // the base class. An empty report has no first byte, hence the check before it is read.
    std::vector<Report> Receive(const Report& out) override
    {
        if (!out.empty() && out[0] == ModuleSimulator::FlashCommand)
            return flash.Answer(out.data(), out.size());
        return NotifyingModule::Receive(out);
    }

    // The waiter threads' 2000-ms reads would hold each pass's transfer for
    // their whole time: the module answers them within a few milliseconds.
    std::optional<Report> Poll(unsigned int timeoutMs) override
    {
        // Only shortens the wait: 2000 becomes 5, while 0 to 5 stay as they are.
        return NotifyingModule::Poll(std::min(timeoutMs, 5u));
    }

    // Public, so that a test can fill it, inject faults and read it back. It belongs to the
    // simulator and not to a program, so what one run writes is still there for the next.
    ModuleSimulator flash;
};

// What SetUp needs for one simulated module: the two texts describe the USB device, type and
// position make up its record, and keys goes to the simulator's constructor.
struct PanelModule
{
    const char* device;
    const char* product;
    ModuleType type;
    uint8_t position;
    int keys;
};

// Three modules with an OLED, and with it a flash feature.
const std::array<PanelModule, 3> Panel{{
    {"a", "0x0000 TLI", ModuleType::A_10Buttons, 14, 15},
    {"b", "0x0002 TRI", ModuleType::B_7Buttons, 10, 12},
    {"c", "0x0003 BLI", ModuleType::C_TBar, 6, 5},
}};

// Opens the program for the tests: the using-declarations make the parsed options public, so that
// a test can read them without running the program.
class SkivelProbe : public Probe<SkivelApp>
{
public:
    using Probe::Probe;
    using SkivelApp::_blink;
    using SkivelApp::_bitmapPath;
    using SkivelApp::_clear;
    using SkivelApp::_count;
    using SkivelApp::_dump;
    using SkivelApp::_export;
    using SkivelApp::_force;
    using SkivelApp::_monitoring;
    using SkivelApp::_packPath;
    using SkivelApp::_sector;
    using SkivelApp::_verbose;

    // Parses the command line without Run, so the option tests need no USB bus.
    int ParseOptions() { return Sample::Application::Parse(); }

protected:
    // The qualified name reaches the program's own handler, whatever Probe puts between the two
    // classes.
    bool OnConnected(const std::shared_ptr<Module>& module) override { return SkivelApp::OnConnected(module); }
};

// The counterpart for Tarnwick. Its list of options differs: it has _screen and _crc, but no pack,
// bitmap, clear, force, export or dump.
class TarnwickProbe : public Probe<TarnwickApp>
{
public:
    using Probe::Probe;
    using TarnwickApp::_blink;
    using TarnwickApp::_count;
    using TarnwickApp::_crc;
    using TarnwickApp::_monitoring;
    using TarnwickApp::_screen;
    using TarnwickApp::_sector;
    using TarnwickApp::_verbose;

    int ParseOptions() { return Sample::Application::Parse(); }

protected:
    // Calls the program's own handler by its qualified name, as SkivelProbe does.
    bool OnConnected(const std::shared_ptr<Module>& module) override { return TarnwickApp::OnConnected(module); }
};

// Makes progress files that write through to the real file and record each
// whole content written, in order.
class RecordingFiles : public Oru::Wy::Qt::Core::ITextFileFactory
{
public:
    // Wraps one real progress file. Reading and removing pass straight through; only writing
    // leaves a trace in the owner's list.
    class File : public Oru::Wy::Qt::Core::ITextFile
    {
    public:
        // Keeps a reference to the factory, which therefore has to outlive the files it has made.
        File(RecordingFiles& owner, const std::string& path) : _owner(owner), _file(path) {}
        std::string Read() override { return _file.Read(); }
        void Write(const std::string& text) override
        {
            // The real file comes first: if this throws, nothing is recorded, so the list holds
            // only contents whose write returned. The lock is taken afterwards and covers the list
            // alone, not the file access.
            _file.Write(text);
            std::lock_guard<std::mutex> lock(_owner._mutex);
            _owner._written.push_back(text);
        }
        bool Remove() override { return _file.Remove(); }

    private:
        RecordingFiles& _owner;
        Tools::ProgressFile _file;
    };

    // Files made here share one list, and the path is not recorded with a content, so the list can
    // be matched to a file only while a single path is in use.
    std::shared_ptr<Oru::Wy::Qt::Core::ITextFile> Create(const std::string& path) override
    {
        return std::make_shared<File>(*this, path);
    }
    // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
    std::vector<std::string> Written() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _written;
    }

private:
    // Mutable because Written is const and still has to lock it.
    mutable std::mutex _mutex;
    std::vector<std::string> _written;
};

// The lines of `text` that begin with `prefix`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : Lines(text)) {
        // Searching backwards from position 0 can match only at the start of the line, so a prefix
        // further along does not count. An empty prefix would select every line.
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    }
    return found;
}

// One command line and the state expected after parsing it. The rows are filled by position, so
// the order of the members is part of the table.
struct SkivelOptions
{
    const char* name;
    std::vector<std::string> arguments;
    std::string pack;
    std::string bitmap;
    uint16_t sector;
    uint16_t count;
    // Seven flags in a row that the compiler cannot tell apart: two swapped values in a case still
    // compile. The name exportOn is used because export is a C++ keyword.
    bool blink, clear, force, verbose, monitoring, exportOn, dump;
    // The exact standard error text. Messages follow one another without a line break, as the case
    // with "debug" and "x." shows.
    std::string errors;
    // 0 when the words are accepted; the cases with a refused number expect 1.
    int result = 0;
    // A line break is expected even with no words at all; the text about a refused option comes
    // after it.
    std::string output = "\n";
};

// Lets GoogleTest print the name of a case in its messages and not the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const SkivelOptions& c)
{
    return os << c.name;
}

class SkivelOptionsTest : public testing::TestWithParam<SkivelOptions>
{
};

// Options differ in how they treat the word after them. "verbose" takes it whatever it is, so
// "verbose oled.pack" turns verbose off and leaves no pack. "sector" without a number becomes 2
// and "oled.pack" is still read as the pack; "count" without a number stays 0 and "force" still
// applies.
const std::vector<SkivelOptions> SkivelOptionCases = {
    {"Defaults", {}, "", "", 0, 0, true, false, false, true, false, false, false, ""},
    {"PackPath", {"oled.pack"}, "oled.pack", "", 0, 0, true, false, false, true, false, false, false, ""},
    {"PackExtensionWithoutCase", {"icons.PACK"}, "icons.PACK", "", 0, 0, true, false, false, true, false, false, false, ""},
    {"OtherExtensionIgnoredSilently", {"notes.txt"}, "", "", 0, 0, true, false, false, true, false, false, false, ""},
    {"LaterPackReplacesEarlier", {"a.pack", "b.pack"}, "b.pack", "", 0, 0, true, false, false, true, false, false, false, ""},
    {"BitmapAndPack", {"oled.pack", "screen.bmp"}, "oled.pack", "screen.bmp", 0, 0, true, false, false, true, false, false,
     false, ""},
    {"VerboseZero", {"verbose", "0", "oled.pack"}, "oled.pack", "", 0, 0, true, false, false, false, false, false, false,
     ""},
    {"VerboseConsumesThePack", {"verbose", "oled.pack"}, "", "", 0, 0, true, false, false, false, false, false, false, ""},
    {"DumpAsLastArgument", {"dump"}, "", "", 0, 0, true, false, false, true, false, false, true, ""},
    {"DumpOne", {"dump", "1"}, "", "", 0, 0, true, false, false, true, false, false, true, ""},
    {"ExportAndClear", {"export", "1", "clear"}, "", "", 0, 0, true, true, false, true, false, true, false, ""},
    {"BlinkOff", {"blink", "0"}, "", "", 0, 0, false, false, false, true, false, false, false, ""},
    {"MonitoringAndVerbose", {"monitoring", "1"}, "", "", 0, 0, true, false, false, true, true, false, false, ""},
    {"SectorWithoutNumberIsTwo", {"sector", "oled.pack"}, "oled.pack", "", 2, 0, true, false, false, true, false, false,
     false, ""},
    {"SectorAndCount", {"clear", "sector", "10", "count", "2"}, "", "", 10, 2, true, true, false, true, false, false, false,
     ""},
    {"CountWithoutNumberUnchanged", {"count", "force"}, "", "", 0, 0, true, false, true, true, false, false, false, ""},
    // Numbers outside the option's range are refused, never wrapped: the sectors of the
    // flash, and the 8 bits in which the erase takes the count.
    {"LastSectorAndLargestCount", {"sector", "255", "count", "255"}, "", "", 255, 255, true, false, false, true, false,
     false, false, ""},
    {"SectorOutsideTheFlashIsRefused", {"sector", "256"}, "", "", 0, 0, true, false, false, true, false, false, false, "",
     1, "\nInvalid option sector 256\n"},
    {"SectorOf65536IsRefused", {"--sector", "65536"}, "", "", 0, 0, true, false, false, true, false, false, false, "", 1,
     "\nInvalid option --sector 65536\n"},
    {"CountAboveEightBitsIsRefused", {"clear", "count", "256"}, "", "", 0, 0, true, true, false, true, false, false, false,
     "", 1, "\nInvalid option count 256\n"},
    {"DashesAndCase", {"-FORCE", "--Clear"}, "", "", 0, 0, true, true, true, true, false, false, false, ""},
    {"SlashIsNoPrefix", {"/force"}, "", "", 0, 0, true, false, false, true, false, false, false,
     "undefined parameter /force"},
    {"DotFollowedBySlash", {"dir.d/file"}, "", "", 0, 0, true, false, false, true, false, false, false,
     "undefined parameter dir.d/file"},
    {"FrameworkWordsAreUndefinedHere", {"debug", "x."}, "", "", 0, 0, true, false, false, true, false, false, false,
     "undefined parameter debugundefined parameter x."},
};

} // namespace

TEST_P(SkivelOptionsTest, ParseSetsTheOptions)
{
    const SkivelOptions& expected = GetParam();
    // Declared before the application, so the argument vector it hands over is still there when
    // the application is destroyed.
    Arguments arguments(expected.arguments);
    // Starts before the constructor, so that text from the constructor and from the parsing are
    // both compared.
    testing::internal::CaptureStdout();
    SkivelProbe application(arguments.Count(), arguments.Vector());
    // Starts only after the constructor, so the expected errors cover the parsing alone.
    testing::internal::CaptureStderr();
    EXPECT_EQ(expected.result, application.ParseOptions());
    const std::string errors = testing::internal::GetCapturedStderr();
    // Must be reached in each case, as a capture left open would make the next one fail. That is
    // why the check of the result above is an EXPECT, which goes on after a failure, and not an
    // ASSERT.
    EXPECT_EQ(expected.output, testing::internal::GetCapturedStdout());
    EXPECT_EQ(expected.errors, errors);
    EXPECT_EQ(expected.pack, application._packPath);
    EXPECT_EQ(expected.bitmap, application._bitmapPath);
    // Also checked when the number was refused: after "sector 256" the field still has to hold its
    // default of 0.
    EXPECT_EQ(expected.sector, application._sector);
    EXPECT_EQ(expected.count, application._count);
    EXPECT_EQ(expected.blink, application._blink);
    EXPECT_EQ(expected.clear, application._clear);
    EXPECT_EQ(expected.force, application._force);
    EXPECT_EQ(expected.verbose, application._verbose);
    EXPECT_EQ(expected.monitoring, application._monitoring);
    EXPECT_EQ(expected.exportOn, application._export);
    EXPECT_EQ(expected.dump, application._dump);
}

// The suffix becomes part of the test's name, so the names in the table have to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CommandLines, SkivelOptionsTest, testing::ValuesIn(SkivelOptionCases),
                         [](const testing::TestParamInfo<SkivelOptions>& info) { return std::string(info.param.name); });

namespace {

// The same kind of row for Tarnwick, without expected standard error, which its test does not
// capture.
struct TarnwickOptions
{
    const char* name;
    std::vector<std::string> arguments;
    // Positional again: screen comes first, although the command lines in the table mostly begin
    // with the sector.
    uint16_t screen, sector, count;
    // Monitoring stands before verbose here, the other way round from SkivelOptions; mind this
    // when a row is copied from one table to the other.
    bool blink, monitoring, verbose, crc;
    int result = 0;
    std::string output = "\n";
};

std::ostream& operator<<(std::ostream& os, const TarnwickOptions& c)
{
    return os << c.name;
}

class TarnwickOptionsTest : public testing::TestWithParam<TarnwickOptions>
{
};

// Unlike Skivel, a slash is accepted before an option, and unknown words are skipped. "sector
// /count" gives sector 2 and count 1, the values for a missing number. "verbose /crc 0" uses up
// "/crc" as the value of verbose, so crc stays on. A refused number does not stop the parsing:
// after "screen 70000" the "sector 3" is still taken, and the result is 1.
const std::vector<TarnwickOptions> TarnwickOptionCases = {
    {"Defaults", {}, 0, 0, 255, true, false, false, true},
    {"SectorAndCount", {"sector", "5", "count", "3"}, 0, 5, 3, true, false, false, true},
    {"SectorAndCountWithoutValues", {"sector", "/count"}, 0, 2, 1, true, false, false, true},
    {"VerboseTakesASlashValue", {"verbose", "/crc", "0"}, 0, 0, 255, true, false, false, true},
    {"VerboseLast", {"-verbose"}, 0, 0, 255, true, false, true, true},
    {"CrcOff", {"crc", "0"}, 0, 0, 255, true, false, false, false},
    {"MonitoringWithoutValue", {"//monitoring"}, 0, 0, 255, true, true, false, true},
    {"BlinkOffAndScreen", {"BLINK", "0", "screen", "7"}, 7, 0, 255, false, false, false, true},
    {"UnknownSkipped", {"nonsense", "sector", "9"}, 0, 9, 255, true, false, false, true},
    // Numbers outside 16 bits are refused, never wrapped (sector 65536 would be 0, the default list).
    {"SixteenBitValues", {"sector", "65535", "count", "65535", "screen", "65535"}, 65535, 65535, 65535, true, false, false,
     true},
    {"SectorOf65536IsRefused", {"sector", "65536"}, 0, 0, 255, true, false, false, true, 1,
     "\nInvalid option sector 65536\n"},
    {"NegativeCountIsRefused", {"-count", "-1"}, 0, 0, 255, true, false, false, true, 1, "\nInvalid option -count -1\n"},
    {"ScreenAboveSixteenBitsIsRefused", {"screen", "70000", "sector", "3"}, 0, 3, 255, true, false, false, true, 1,
     "\nInvalid option screen 70000\n"},
};

} // namespace

TEST_P(TarnwickOptionsTest, ParseSetsTheOptions)
{
    const TarnwickOptions& expected = GetParam();
    Arguments arguments(expected.arguments);
    // Captured from before the constructor on, as in the Skivel test, so the leading line break is
    // included wherever it is written.
    testing::internal::CaptureStdout();
    TarnwickProbe application(arguments.Count(), arguments.Vector());
    EXPECT_EQ(expected.result, application.ParseOptions());
    EXPECT_EQ(expected.output, testing::internal::GetCapturedStdout());
    // The values are compared after a refusal too: the refused option keeps its default, and the
    // accepted ones have their new value.
    EXPECT_EQ(expected.screen, application._screen);
    EXPECT_EQ(expected.sector, application._sector);
    EXPECT_EQ(expected.count, application._count);
    EXPECT_EQ(expected.blink, application._blink);
    EXPECT_EQ(expected.monitoring, application._monitoring);
    EXPECT_EQ(expected.verbose, application._verbose);
    EXPECT_EQ(expected.crc, application._crc);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, TarnwickOptionsTest, testing::ValuesIn(TarnwickOptionCases),
                         [](const testing::TestParamInfo<TarnwickOptions>& info) { return std::string(info.param.name); });

// Both programs run whole on three modules, one after the other on the same flash.
class FlashProgramsEndToEndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Called without an application object, so the lists belong to the class and outlive a
        // single run; they are emptied before the modules of this test are added.
        SkivelProbe::ClearDeviceLists();
        for (std::size_t i = 0; i < Panel.size(); ++i) {
            // The fixture keeps the pointer that the library gets, so a test can look into the
            // flash after the program has gone. New simulators for each test mean that no flash
            // content passes from one test to another.
            simulators[i] = std::make_shared<FlashingModule>(PanelRecord(Panel[i].type, Panel[i].position), Panel[i].keys);
            library->AddDevice(FakeUsbLibrary::Module(Panel[i].device, Panel[i].product), simulators[i]);
        }
    }

    void TearDown() override
    {
        // Checked when the applications of the test are already destroyed, so a handle still open
        // here was not given back by a program.
        EXPECT_EQ(0, library->OpenHandles());
        EXPECT_EQ(std::vector<std::string>{}, library->Faults());
    }

    // Runs Skivel with `words`; its standard output.
    std::string RunSkivel(std::vector<std::string> words, int& exitCode,
                          std::shared_ptr<Oru::Wy::Qt::Core::ITextFileFactory> files = nullptr)
    {
        // Has to outlive the application, which gets its count and vector; the inner scope below
        // sees to that.
        Arguments arguments(std::move(words));
        StandardInputPipe input;
        testing::internal::CaptureStdout();
        {
            // The inner scope destroys the application before the capture ends, so text written
            // while it shuts down is in the result and its USB handles are closed. Without a files
            // argument a null factory is passed, and the program still writes the real progress
            // file, as the clear test shows.
            SkivelProbe application(arguments.Count(), arguments.Vector(), progress.string(), files);
            // The fake library and the delay have to be set before Run, which is where the modules
            // are used.
            application.library = library;
            application._delay = 1000;
            exitCode = application.Run();
        }
        return testing::internal::GetCapturedStdout();
    }

    // Works like RunSkivel on the same library and the same simulators, but the program takes
    // neither a progress path nor a file factory.
    std::string RunTarnwick(std::vector<std::string> words, int& exitCode)
    {
        Arguments arguments(std::move(words));
        StandardInputPipe input;
        testing::internal::CaptureStdout();
        {
            TarnwickProbe application(arguments.Count(), arguments.Vector());
            application.library = library;
            application._delay = 1000;
            exitCode = application.Run();
        }
        return testing::internal::GetCapturedStdout();
    }

    // Shared with the application of each run, so the same simulated bus serves several runs in
    // one test.
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::array<std::shared_ptr<FlashingModule>, 3> simulators;
    TemporaryFolder folder{"flash-programs"};
    // Built from folder and therefore declared after it: members are initialised in the order of
    // their declaration.
    const std::filesystem::path progress = folder.Path() / "progress.txt";
};

// A pack written by the program on three modules reads back byte for byte;
// the progress shows each sector once with the percentage of its step and the
// file holds the last one; a second run finds the pack in place; the
// validation program then checks the flash and ends by itself.
TEST_F(FlashProgramsEndToEndTest, PackWrittenOnThreeModulesReadsBackAndValidates)
{
    // 25 icons fill 3 sectors and 2 screens fill 4; with the header that makes 8 sectors to write,
    // on which the percentages below rest.
    PackLayout layout;
    layout.iconsCount = 25;
    layout.screensCount = 2;
    const std::filesystem::path path = folder.Path() / "oled.pack";
    WriteBytes(path, PackBytes(layout));
    // Built from the same layout as the file, as the source of the expected sectors; the program
    // itself gets only the path.
    const SkivelPack pack = MakePack(layout);

    // A value that no check expects, so a run that did not set it would be noticed.
    int exitCode = -100;
    const auto files = std::make_shared<RecordingFiles>();
    const std::string written = RunSkivel({path.string()}, exitCode, files);
    EXPECT_EQ(0, exitCode);
    for (std::size_t i = 0; i < simulators.size(); ++i) {
        const ModuleSimulator& flash = simulators[i]->flash;
        // The header lies in sector 1, the icons begin at sector 2 and the screens at 247, so this
        // pack takes up sectors 1 to 4 and 247 to 250 in each module.
        EXPECT_EQ(HeaderBytes(pack), flash.Read(1, 0, 4096)) << i;
        for (std::size_t s = 0; s < 3; ++s)
            EXPECT_EQ(pack.IconSectors()[s], flash.Read(static_cast<uint16_t>(2 + s), 0, 4096)) << i << " " << s;
        for (std::size_t s = 0; s < 4; ++s)
            EXPECT_EQ(pack.ScreenSectors()[s], flash.Read(static_cast<uint16_t>(247 + s), 0, 4096)) << i << " " << s;
    }
    const std::vector<std::string> percentages = LinesWith(written, "Updating Oled Icons, ");
    // An ASSERT, because front and back of an empty vector are undefined.
    ASSERT_FALSE(percentages.empty()) << written;
    EXPECT_EQ("Updating Oled Icons, 12%", percentages.front());
    EXPECT_EQ("Updating Oled Icons, 100%", percentages.back());
    // The shares of 8 sectors, rounded down: 1 of 8 is 12.5 and shows 12%, 3 of 8 is 37.5 and
    // shows 37%. Three modules are written, yet the steps are still eighths.
    for (const char* step : {"12%", "25%", "37%", "50%", "62%", "75%", "87%"}) {
        EXPECT_NE(std::find(percentages.begin(), percentages.end(), std::string("Updating Oled Icons, ") + step),
                  percentages.end())
            << step;
    }
    // The file is rewritten with each percentage line, with nothing else in it.
    EXPECT_EQ(percentages, files->Written());
    // Each write replaces the content before it, so only the last percentage is left.
    EXPECT_EQ("Updating Oled Icons, 100%", ReadFile(progress));

    // Already in place: only the header reads, which show nothing.
    std::filesystem::remove(progress);
    const std::string again = RunSkivel({path.string()}, exitCode);
    EXPECT_EQ(0, exitCode);
    EXPECT_EQ(std::vector<std::string>{}, LinesWith(again, "Updating Oled Icons, "));
    // The file was removed before this run, so its absence proves that the run wrote no progress
    // at all.
    EXPECT_FALSE(std::filesystem::exists(progress));

    const std::string validated = RunTarnwick({"verbose", "1"}, exitCode);
    EXPECT_EQ(0, exitCode);
    for (std::size_t i = 0; i < simulators.size(); ++i) {
        // One value is expected in all default sectors of the three modules. The pack's sectors
        // held differing data before, so equal checksums show that the run has put its own content
        // there.
        for (const uint16_t sector : Tools::Tarnwick::DefaultSectors)
            EXPECT_EQ(0x7C25, simulators[i]->flash.Crc(sector)) << i << " sector " << sector;
    }
    // The verbose reporter's lines: "<id> <sector>" for newly started sectors.
    EXPECT_NE(std::string::npos, validated.find(" 247\n")) << validated;
}

// A clear erases the sector range of every module in one job each, which reports each of its sectors.
TEST_F(FlashProgramsEndToEndTest, ClearErasesTheRangeOfEveryModule)
{
    // Gives sector 10 a content that is not the erased 0xFF; otherwise the check after the clear
    // would pass without any erasing.
    for (const auto& simulator : simulators)
        simulator->flash.Write(10, 0, std::vector<uint8_t>(16, 0x12));
    int exitCode = -100;
    // Sector 10 with a count of 2 means sectors 10 and 11.
    const std::string written = RunSkivel({"clear", "sector", "10", "count", "2"}, exitCode);
    EXPECT_EQ(0, exitCode);
    for (const auto& simulator : simulators)
        EXPECT_EQ(std::vector<uint8_t>(16, 0xFF), simulator->flash.Read(10, 0, 16));
    // Two lines for two sectors, 1 of 2 and 2 of 2, although three modules erase them: progress
    // counts the sectors of the range and not the erasures on each module.
    EXPECT_EQ((std::vector<std::string>{"Updating Oled Icons, 50%", "Updating Oled Icons, 100%"}),
              LinesWith(written, "Updating Oled Icons, "));
    EXPECT_EQ("Updating Oled Icons, 100%", ReadFile(progress));
}

// A module whose run fails sets exit code -1; the others are still written and the program stops by itself.
TEST_F(FlashProgramsEndToEndTest, FailedModuleSetsExitCodeMinusOne)
{
    PackLayout layout;
    layout.iconsCount = 3;
    const std::filesystem::path path = folder.Path() / "oled.pack";
    WriteBytes(path, PackBytes(layout));
    const SkivelPack pack = MakePack(layout);
    // Only the second module answers an erase with a bad acknowledgement; its neighbours on both
    // sides keep working.
    simulators[1]->flash.InjectFault(ModuleSimulator::EraseSub, 0, ModuleSimulator::Fault::BadAcknowledgement);

    // Starts at 0, the value of success, so the -1 below can only come from the run.
    int exitCode = 0;
    RunSkivel({"force", path.string()}, exitCode);
    EXPECT_EQ(-1, exitCode);
    // The modules before and after the failing one are both checked: the failure must not stop the
    // work on the others.
    EXPECT_EQ(HeaderBytes(pack), simulators[0]->flash.Read(1, 0, 4096));
    EXPECT_EQ(HeaderBytes(pack), simulators[2]->flash.Read(1, 0, 4096));
}

// A 256 x 64 image at 4 bits per pixel is written as a screen, with a header
// of format version 0; an image of another size writes nothing and ends the
// run with exit code -1.
TEST_F(FlashProgramsEndToEndTest, BitmapIsWrittenAsAScreenOrRefused)
{
    namespace Image = Oru::ResourcesLibrary::Image;
    // Saves a test image and returns its path. The stride has to be set before GetSize, which
    // works from the fields filled in so far.
    const auto save = [this](const char* name, int width, int height) {
        Image::ImageInfo info(Image::ImageFormat::Gray4);
        info.width = width;
        info.height = height;
        info.stride = info.GetStride(width);
        std::vector<uint8_t> pixels(info.GetSize());
        // A pattern that varies from byte to byte and wraps at 8 bits: byte 36 is 252, byte 37
        // would be 259 and becomes 3.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7);
        const std::string path = (folder.Path() / name).string();
        Image::Output::Create(Image::FileFormat::Bmp, "", "")->Save(path.c_str(), info, pixels.data());
        return path;
    };
    const std::string wrong = save("wrong.bmp", 100, 20);
    int exitCode = 0;
    RunSkivel({wrong}, exitCode);
    EXPECT_EQ(-1, exitCode);
    // Sector 1 would hold the header; still being erased on all modules, it shows that the refused
    // image left none.
    for (const auto& simulator : simulators)
        EXPECT_EQ(std::vector<uint8_t>(4096, 0xFF), simulator->flash.Read(1, 0, 4096));

    const std::string screen = save("screen.bmp", 256, 64);
    // The expected bytes are read back from the saved file through the library's loader, so the
    // flash is compared with what a reader of the file gets and not with the buffer that was
    // saved.
    const std::vector<uint8_t> pixels = Image::Input::Create(screen.c_str())->Load(screen).Data();
    // 256 x 64 pixels at half a byte each are 8192 bytes, exactly two sectors. An ASSERT, because
    // the iterators below step 4096 bytes into the data.
    ASSERT_EQ(8192u, pixels.size());
    // A pack and a bitmap are both named, and the bitmap decides: this test creates no oled.pack,
    // yet the run succeeds, and the header below counts one screen and no icon.
    RunSkivel({"oled.pack", screen}, exitCode);
    EXPECT_EQ(0, exitCode);
    for (const auto& simulator : simulators) {
        // The first screen begins at sector 247 and its second half goes into 248, in the order of
        // the loaded data.
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4096), simulator->flash.Read(247, 0, 4096));
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 4096, pixels.end()), simulator->flash.Read(248, 0, 4096));
        // Magic, format version 0, data version 0x100, icons sector 2, no icon, one screen.
        EXPECT_EQ((std::vector<uint8_t>{'O', 'R', 'U', 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}),
                  simulator->flash.Read(1, 0, 24));
    }
}
