// The launcher's options from its option files, the environment and the command line.
#include "Oru/Quellan/Infrastructure/ApplicationOptions.h"

#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Infrastructure::ApplicationOptions;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Testing::TemporaryFolder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs the launcher's options against real option files in a temporary folder, the frame buffer
// variable in the environment and a made-up command line. A test first writes its files and sets
// the variable, then constructs the options, which takes the output's defaults, and then parses,
// where the command line has the last word. A recording logger factory kept by the fixture
// collects the messages of all options objects made in one test. Input that ends the process is
// run in a child process, whose exit code and error output are compared.
struct Expected
{
    double scale;
    bool hdmi;
    bool fullScreen;
    bool mouse;
    bool trace;
    bool testDriver;
    bool webServer;
    bool frameRate;
};

// The starting values for each output, in the field order of Expected: HDMI turns on the mouse and
// turns off full screen, TFT does the reverse.
constexpr Expected Hdmi{1.0, true, false, true, false, false, false, false};
constexpr Expected Tft{1.0, false, true, false, false, false, false, false};

// The base is taken by value, so the shared constants stay as they are. The change is a plain
// function pointer, which only lambdas without captures convert to.
Expected With(Expected base, void (*change)(Expected&))
{
    change(base);
    return base;
}

struct OptionsCase
{
    const char* name;
    // QT_QPA_EGLFS_FB; null leaves it unset.
    const char* frameBuffer;
    // No value means the file does not exist, while an empty string writes an empty file; the
    // table covers both.
    std::optional<std::string> controller;
    std::optional<std::string> qml;
    std::vector<std::string> arguments;
    Expected expected;
};

class ApplicationOptionsTest : public ::testing::Test
{
protected:
    ApplicationOptionsTest() : _folder("quellan-options") {}

    // In this style the child process starts the test program anew and runs the test up to the
    // death statement, instead of going on from a fork of a process that may have threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    void WriteOption(const std::string& name, const std::string& text)
    {
        // Binary mode keeps line ends byte for byte. The temporary stream closes at the end of the
        // statement, so the text is on disk before anything reads it.
        std::ofstream(_folder.Path() / name, std::ios::binary) << text;
    }

    // The variable belongs to the whole process and outlasts the test, so a test that depends on
    // the output sets it itself, and null must really remove what an earlier row left.
    void SetFrameBuffer(const char* device)
    {
        if (device == nullptr)
            unsetenv("QT_QPA_EGLFS_FB");
        else
            setenv("QT_QPA_EGLFS_FB", device, 1);
    }

    std::unique_ptr<ApplicationOptions> Make()
    {
        return std::make_unique<ApplicationOptions>(_loggers, _folder.Path().string() + "/");
    }

    static void Parse(ApplicationOptions& options, std::vector<std::string> arguments)
    {
        // The program name takes the first place, as in a real argv. The list is a copy because
        // the parser gets writable pointers into its strings; it must not change once they are
        // collected.
        arguments.insert(arguments.begin(), "quellan");
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        // The closing null is not counted: {"-m", "off"} gives an argc of 3 and four pointers.
        argv.push_back(nullptr);
        options.Parse(static_cast<int>(arguments.size()), argv.data());
    }

    std::vector<std::string> Warnings()
    {
        return _loggers.Get("ApplicationOptions")->MessagesAt(oru::logging::ILogger::Warning);
    }

    TemporaryFolder _folder;
    RecordingLoggerFactory _loggers;
};

// Catches a wrong default, a source read in the wrong order, a final line end that turns
// a boolean off, a line read past 255 bytes or past its end, or frameless applied.
TEST_F(ApplicationOptionsTest, SourcesGiveTheOptions)
{
    // "--mouse " has 8 bytes, so with 245 blanks the value starts after byte 253 and two bytes are
    // left of 255. "true" is cut to "tr", which is not a true word and turns the mouse off; "on"
    // just fits.
    const std::string padding(245, ' ');
    // Any value that is not a true word turns a flag off, so "yes" clears the full screen that TFT
    // starts with, while a scale that is no number leaves 1. Of repeated options the last wins,
    // and the command line wins over the files: "--mouse on" in the file, then "-m off", ends with
    // the mouse off.
    const OptionsCase cases[] = {
        {"HDMI output, nothing else", "/dev/fb2", {}, {}, {}, Hdmi},
        {"HDMI output in capitals", "/DEV/FB2", {}, {}, {}, Hdmi},
        {"HDMI output with a longer name", "/dev/fb2x", {}, {}, {}, Hdmi},
        {"TFT output", "/dev/fb0", {}, {}, {}, Tft},
        {"no frame buffer named", nullptr, {}, {}, {}, Tft},
        {"controller file",
         nullptr,
         "--trace true --testDriver true --webServer true",
         {},
         {},
         With(Tft, [](Expected& e) { e.trace = e.testDriver = e.webServer = true; })},
        {"qml file", nullptr, {}, "--scale 2.22 --frameRate true", {}, With(Tft, [](Expected& e) {
             e.scale = 2.22;
             e.frameRate = true;
         })},
        {"command line after the qml file", nullptr, {}, "--mouse on", {"-m", "off"}, Tft},
        {"command line sets both kinds",
         nullptr,
         {},
         {},
         {"--trace", "TRUE", "-s", "3", "-f", "0", "--rate", "1", "--webServer", "On"},
         With(Tft, [](Expected& e) {
             e.trace = e.webServer = e.frameRate = true;
             e.scale = 3;
             e.fullScreen = false;
         })},
        {"final line feed", nullptr, "--testDriver true\n", {}, {}, With(Tft, [](Expected& e) {
             e.testDriver = true;
         })},
        {"final carriage return and line feed", nullptr, "--testDriver true\r\n", {}, {}, With(Tft, [](Expected& e) {
             e.testDriver = true;
         })},
        {"scale before a line end", nullptr, {}, "--scale 1.5\n", {}, With(Tft, [](Expected& e) { e.scale = 1.5; })},
        {"second line not read", nullptr, {}, "--mouse on\n--bogus 1\n", {}, With(Tft, [](Expected& e) {
             e.mouse = true;
         })},
        {"word cut at byte 255", "/dev/fb2", {}, "--mouse " + padding + "true", {}, With(Hdmi, [](Expected& e) {
             e.mouse = false;
         })},
        {"whole word within 255 bytes", "/dev/fb2", {}, "--mouse " + padding + "on", {}, Hdmi},
        {"last of two values", nullptr, {}, "--mouse on --mouse off --mouse 1", {}, With(Tft, [](Expected& e) {
             e.mouse = true;
         })},
        {"scale that is no number", nullptr, {}, "--scale abc", {}, Tft},
        {"boolean word yes", nullptr, "--trace yes", "--fullscreen yes", {}, With(Tft, [](Expected& e) {
             e.fullScreen = false;
         })},
        {"frameless parsed only", nullptr, {}, "--frameless true", {"--frameless", "true"}, Tft},
        {"empty option files", nullptr, "", "\n", {}, Tft},
        {"several blanks between words", nullptr, "  --trace   on  ", {}, {}, With(Tft, [](Expected& e) {
             e.trace = true;
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of the previous row must go, or a row without files would read them. Removing a
        // file that does not exist is no error.
        std::filesystem::remove(_folder.Path() / "controller.txt");
        std::filesystem::remove(_folder.Path() / "qml.txt");
        if (c.controller)
            WriteOption("controller.txt", *c.controller);
        if (c.qml)
            WriteOption("qml.txt", *c.qml);
        // This has to come before Make, because the constructor already takes the HDMI or TFT
        // defaults from the variable.
        SetFrameBuffer(c.frameBuffer);
        const auto options = Make();
        Parse(*options, c.arguments);
        EXPECT_DOUBLE_EQ(c.expected.scale, options->GetScale());
        EXPECT_EQ(c.expected.hdmi, options->IsHdmi());
        EXPECT_EQ(c.expected.fullScreen, options->IsFullScreen());
        EXPECT_EQ(c.expected.mouse, options->IsMouse());
        EXPECT_EQ(c.expected.trace, options->IsTrace());
        EXPECT_EQ(c.expected.testDriver, options->IsTestDriver());
        EXPECT_EQ(c.expected.webServer, options->IsWebServer());
        EXPECT_EQ(c.expected.frameRate, options->IsFrameRateVisible());
        // Holds for all rows, also for the one that passes frameless in the file and on the
        // command line: the option is accepted but has no effect.
        EXPECT_FALSE(options->IsFrameLess());
        // Missing and empty option files are normal and must not be reported.
        EXPECT_TRUE(Warnings().empty());
    }
}

// Catches option words that differ from the first line's blank-separated words.
TEST_F(ApplicationOptionsTest, ReadOptionsListsTheFirstLinesWords)
{
    const auto options = Make();
    // A missing file gives a list without even the leading "exe", which otherwise fills the place
    // of the program name.
    EXPECT_TRUE(options->ReadOptions("controller.txt").isEmpty());
    WriteOption("controller.txt", "--trace\ttrue  --webServer x\r\nnext line");
    // Only blanks separate words, so the tab stays inside the first one, and two blanks make no
    // empty word. The carriage return goes together with the line feed.
    EXPECT_EQ((QStringList{"exe", "--trace\ttrue", "--webServer", "x"}), options->ReadOptions("controller.txt"));
    WriteOption("controller.txt", "a\rb\r");
    // Without a line feed a carriage return is ordinary text, even at the end.
    EXPECT_EQ((QStringList{"exe", "a\rb\r"}), options->ReadOptions("controller.txt"));
    WriteOption("controller.txt", std::string(300, 'w'));
    // The limit of 255 bytes cuts inside a word: of 300 characters, 255 remain.
    EXPECT_EQ((QStringList{"exe", QString(255, 'w')}), options->ReadOptions("controller.txt"));
}

// Catches option files read through a link, from another owner, or writable by others.
TEST_F(ApplicationOptionsTest, UntrustedOptionFilesAreIgnoredWithAWarning)
{
    const auto path = _folder.Path() / "controller.txt";
    const auto target = _folder.Path() / "elsewhere.txt";
    std::ofstream(target) << "--trace true";

    std::filesystem::create_symlink(target, path);
    EXPECT_TRUE(Make()->ReadOptions("controller.txt").isEmpty());
    // The link has to go first, because writing to its path would go through it into the target
    // file.
    std::filesystem::remove(path);

    WriteOption("controller.txt", "--trace true");
    chmod(path.c_str(), 0666);
    auto options = Make();
    Parse(*options, {});
    // The refusal must also hold on the way through Parse: the file's trace option has no effect.
    EXPECT_FALSE(options->IsTrace());

    // Write permission for the group alone is enough to refuse the file.
    chmod(path.c_str(), 0620);
    EXPECT_TRUE(Make()->ReadOptions("controller.txt").isEmpty());

    chmod(path.c_str(), 0644);
    // Only root can give the file to another owner, so this step is skipped for other users and
    // the number of warnings below depends on it.
    if (geteuid() == 0) {
        ASSERT_EQ(0, chown(path.c_str(), 12345, 12345));
        EXPECT_TRUE(Make()->ReadOptions("controller.txt").isEmpty());
        // The owner is put back because the last check needs a file that is accepted.
        ASSERT_EQ(0, chown(path.c_str(), 0, 0));
    }
    // The counter-check: the same content with mode 0644 and the own user as owner is read, so the
    // refusals above came from the permissions and the owner.
    EXPECT_EQ((QStringList{"exe", "--trace", "true"}), Make()->ReadOptions("controller.txt"));

    const auto warnings = Warnings();
    // One warning each for the link, mode 0666 and mode 0620, plus one for the foreign owner as
    // root. Parse may therefore report the refused file only once, and the accepted file not at
    // all.
    ASSERT_EQ(geteuid() == 0 ? 4u : 3u, warnings.size());
    for (const auto& warning : warnings)
        EXPECT_THAT(warning, HasSubstr(path.string()));
}

// Catches a boolean test that accepts more or fewer words.
TEST(ApplicationOptionsIsTrueTest, AcceptsTrueOnAndOne)
{
    // The whole text must match, in any case and without trimming: "11" and "onn" only begin with
    // a true word. As "true\n" is false, a line end has to be removed before the value gets here.
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"TRUE", true}, {"True", true}, {"on", true},  {"On", true},      {"1", true},
        {"11", false},  {"yes", false}, {"off", false}, {"0", false},  {"", false},       {"true\n", false},
        {" on", false}, {"onn", false}, {"false", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(expected, ApplicationOptions::IsTrue(text)) << '"' << text << '"';
    EXPECT_EQ("true", ApplicationOptions::ToString(true));
    EXPECT_EQ("false", ApplicationOptions::ToString(false));
}

// Catches a controller text with the trace option, the wrong order, or a stray blank.
TEST_F(ApplicationOptionsTest, ControllerOptionsForBothOneOrNeither)
{
    const auto options = Make();
    options->SetTestDriver(true);
    options->SetWebServer(true);
    // Only options that are on are written, test driver first whatever the order of the setters,
    // with a single blank between the two and none when one stands alone.
    EXPECT_EQ("--testDriver true --webServer true", options->GetControllerOptions());
    options->SetTestDriver(false);
    EXPECT_EQ("--webServer true", options->GetControllerOptions());
    options->SetTestDriver(true);
    options->SetWebServer(false);
    EXPECT_EQ("--testDriver true", options->GetControllerOptions());
    options->SetTestDriver(false);
    EXPECT_EQ("", options->GetControllerOptions());

    WriteOption("controller.txt", "--trace true");
    const auto traced = Make();
    Parse(*traced, {});
    EXPECT_TRUE(traced->IsTrace());
    // Trace is on, yet the text stays empty, so trace does not count as a controller option here.
    EXPECT_EQ("", traced->GetControllerOptions());
}

// Catches a constructor log that misses a value, writes digits, or logs after parsing.
TEST_F(ApplicationOptionsTest, ConstructionLogsTheInitialValues)
{
    SetFrameBuffer("/dev/fb2");
    const auto options = Make();
    // Exactly one debug message is expected, and Parse is not called, so it shows the HDMI
    // defaults from the environment.
    EXPECT_THAT(_loggers.Get("ApplicationOptions")->MessagesAt(oru::logging::ILogger::Debug),
                ElementsAre("Scale : 1, HDMI enabled : true, Full Screen : false, Frame Less : false, Mouse enabled : "
                            "true, Trace : false, Test Driver enabled : false, Web Server enabled : false, Frame Rate "
                            ": false"));
    _loggers.Get("ApplicationOptions")->SetLevel(oru::logging::ILogger::Info);
    RecordingLoggerFactory quiet;
    // The level has to be set before the construction, since that is when the message is written.
    quiet.Get("ApplicationOptions")->SetLevel(oru::logging::ILogger::Info);
    ApplicationOptions silent(quiet, _folder.Path().string() + "/");
    EXPECT_TRUE(quiet.Get("ApplicationOptions")->Messages().empty());
}

// Each death test ends the process as the parser does.
TEST_F(ApplicationOptionsTest, HelpPrintsTheUsageAndExitsWithZero)
{
    // The pattern only fixes the order of its three parts; the groups between them bridge whatever
    // text and line ends the usage has there.
    EXPECT_EXIT(
        {
            // The usage goes to standard output; the death test matches standard error.
            dup2(STDERR_FILENO, STDOUT_FILENO);
            Parse(*Make(), {"--help"});
        },
        ::testing::ExitedWithCode(0), "Vodoze Dovuze(.|\n)*--testDriver <bool>(.|\n)*--frameless <bool>");
}

TEST_F(ApplicationOptionsTest, UnknownOptionOnTheCommandLineExitsWithOne)
{
    // The parser ends only the child process, so the test itself goes on and compares its exit
    // code and error text. The name is reported without its dashes.
    EXPECT_EXIT(Parse(*Make(), {"--bogus", "1"}), ::testing::ExitedWithCode(1), "Unknown option 'bogus'");
}

TEST_F(ApplicationOptionsTest, MissingValueExitsWithOne)
{
    // Unlike the unknown option, this message quotes the option as it was typed.
    EXPECT_EXIT(Parse(*Make(), {"--mouse"}), ::testing::ExitedWithCode(1), "Missing value after '--mouse'");
}

TEST_F(ApplicationOptionsTest, QmlOptionInTheControllerFileExitsWithOne)
{
    // Each file accepts only its own options: scale is valid in qml.txt and on the command line,
    // but unknown in controller.txt.
    WriteOption("controller.txt", "--scale 2");
    EXPECT_EXIT(Parse(*Make(), {}), ::testing::ExitedWithCode(1), "Unknown option 'scale'");
}

TEST_F(ApplicationOptionsTest, HelpInAnOptionFileExitsWithOne)
{
    // Help exists on the command line only, where it exits with 0; in a file it is an unknown
    // option and exits with 1.
    WriteOption("qml.txt", "--help");
    EXPECT_EXIT(Parse(*Make(), {}), ::testing::ExitedWithCode(1), "Unknown option 'help'");
}

} // namespace
