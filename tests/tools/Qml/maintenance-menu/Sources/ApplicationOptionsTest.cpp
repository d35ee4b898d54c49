// The menu's options: output defaults from the environment, the command line, the controller
// option text and the log line with its service checks.
#include "Sources/ApplicationOptions.h"

#include "support/RecordingProcessFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

using Oru::Testing::FakeProcess;
using Oru::Testing::RecordingProcessFactory;
using ::testing::ElementsAre;

namespace {

// Sets or clears the output variable; the test entry point restores the environment.
void UseOutput(const std::optional<std::string>& device)
{
    // An empty string and no value are different inputs: "" leaves the variable set but empty,
    // nullopt removes it. Call this before making the options, because the tests expect the
    // output's defaults as soon as the object exists, before any parsing.
    if (device)
        ::setenv("QT_QPA_EGLFS_FB", device->c_str(), 1);
    else
        ::unsetenv("QT_QPA_EGLFS_FB");
}

// Shared base of the fixtures below. A test sets the output, makes its own options over
// `processes`, feeds them words through Parse and then reads the getters.
class ApplicationOptionsTest : public ::testing::Test
{
protected:
    // Parses "Maintenance" followed by `words`.
    void Parse(ApplicationOptions& options, std::vector<std::string> words)
    {
        // The program name has to come first, as in main. It goes in before any pointer is taken,
        // since inserting can move the strings and would leave earlier pointers dangling. `words`
        // is a copy, so the caller's list stays as it was.
        words.insert(words.begin(), "Maintenance");
        // Holds pointers into the strings of `words`, so they are valid only until this method
        // returns.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        // The closing null follows the convention of main and is not counted: with no words given,
        // argc is 1 while the array holds two entries.
        argv.push_back(nullptr);
        options.Parse(static_cast<int>(words.size()), argv.data(), nullptr);
    }

    // Declared in the fixture so that it outlives the options made in each test body, which are
    // built over it. It records the processes that were made and lets a test script their results
    // through `prepare`.
    RecordingProcessFactory processes;
};

// One value of the output variable with the output it must select.
struct OutputCase
{
    const char* name;
    std::optional<std::string> device;
    // Also gives the expected mouse default, and its opposite the expected full-screen default.
    bool hdmi;
};

// The parameter type is part of the fixture's type, so each table of cases below has a fixture of
// its own.
class ApplicationOptionsOutputTest : public ApplicationOptionsTest, public ::testing::WithParamInterface<OutputCase>
{
};

// The HDMI output is told by the device's first 8 characters in any letter case.
TEST_P(ApplicationOptionsOutputTest, DefaultsFollowTheOutput)
{
    UseOutput(GetParam().device);
    ApplicationOptions options(processes, nullptr);

    // Checked before Parse runs, so these values come from construction and the environment alone.
    EXPECT_EQ(options.IsHdmi(), GetParam().hdmi);
    EXPECT_EQ(options.IsMouse(), GetParam().hdmi);
    EXPECT_EQ(options.IsFullScreen(), !GetParam().hdmi);
    EXPECT_FALSE(options.IsFrameLess());
    EXPECT_EQ(options.GetScale(), 1.0);
    EXPECT_FALSE(options.IsTraceTessolan());
    EXPECT_FALSE(options.IsTestDriver());
    EXPECT_FALSE(options.IsWebServer());
    EXPECT_FALSE(options.IsFrameRateVisible());

    // Options that the command line does not give keep these defaults.
    Parse(options, {});
    // Parsing a bare program name must not reset the output-dependent defaults to fixed ones.
    EXPECT_EQ(options.IsMouse(), GetParam().hdmi);
    EXPECT_EQ(options.IsFullScreen(), !GetParam().hdmi);
    EXPECT_EQ(options.GetScale(), 1.0);
    // Neither making the options, parsing nor reading these getters may start a process; pidof is
    // run only when a service is asked for.
    EXPECT_TRUE(processes.created.empty());
}

// "/dev/fb20" counts as HDMI because its first 8 characters are "/dev/fb2", while "/dev/fb" has
// only 7 and falls to the TFT, as do an unset and an empty variable.
INSTANTIATE_TEST_SUITE_P(Outputs, ApplicationOptionsOutputTest,
                         ::testing::Values(OutputCase{"Unset", std::nullopt, false}, OutputCase{"Empty", "", false},
                                           OutputCase{"Tft", "/dev/fb0", false},
                                           OutputCase{"Hdmi", "/dev/fb2", true},
                                           OutputCase{"HdmiInCapitals", "/DEV/FB2", true},
                                           OutputCase{"Fb20", "/dev/fb20", true},
                                           OutputCase{"ShortPrefix", "/dev/fb", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A value for a flag option and whether it must read as on.
struct WordCase
{
    const char* name;
    const char* word;
    bool on;
};

class ApplicationOptionsWordTest : public ApplicationOptionsTest, public ::testing::WithParamInterface<WordCase>
{
};

// Only "true" and "on" in any case and exactly "1" are on; nothing is trimmed, on either output.
TEST_P(ApplicationOptionsWordTest, FlagWordsReadAsOnOrOff)
{
    // The two outputs have opposite defaults, so every word has to override one of the two flags
    // on one of them. On "/dev/fb2" the mouse starts on, and "yes" must turn it off: an unknown
    // word means off, not "keep the default".
    for (const char* device : {"/dev/fb0", "/dev/fb2"}) {
        SCOPED_TRACE(device);
        UseOutput(std::string(device));
        // Made anew for each device, after the variable is set, so that the defaults belong to
        // this output.
        ApplicationOptions options(processes, nullptr);
        Parse(options, {"--mouse", GetParam().word, "--fullscreen", GetParam().word});
        EXPECT_EQ(options.IsMouse(), GetParam().on);
        EXPECT_EQ(options.IsFullScreen(), GetParam().on);
    }
}

// Words are compared as text, not as numbers, so "01" is off although its value is 1. An empty
// value is accepted by the parser and reads as off.
INSTANTIATE_TEST_SUITE_P(Words, ApplicationOptionsWordTest,
                         ::testing::Values(WordCase{"True", "true", true}, WordCase{"TrueInCapitals", "TRUE", true},
                                           WordCase{"On", "on", true}, WordCase{"OnMixed", "oN", true},
                                           WordCase{"One", "1", true}, WordCase{"Yes", "yes", false},
                                           WordCase{"LeadingBlank", " true", false},
                                           WordCase{"TrailingBlank", "on ", false},
                                           WordCase{"ZeroOne", "01", false}, WordCase{"False", "false", false},
                                           WordCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FlagCase
{
    const char* name;
    std::vector<std::string> words;
    // The getter that must turn true, kept as a member pointer so that one test body serves every
    // flag.
    bool (ApplicationOptions::*flag)() const;
};

class ApplicationOptionsFlagTest : public ApplicationOptionsTest, public ::testing::WithParamInterface<FlagCase>
{
};

// Each spelling of an option reaches its own field and no other.
TEST_P(ApplicationOptionsFlagTest, EachSpellingSetsItsField)
{
    // Without an output the mouse starts off. On HDMI it would start on, and the check that the
    // other flags stay false would fail.
    UseOutput(std::nullopt);
    ApplicationOptions options(processes, nullptr);
    Parse(options, GetParam().words);

    EXPECT_TRUE((options.*GetParam().flag)());
    // IsFullScreen is left out because its default here is true; it has its own check at the end.
    const std::vector<bool (ApplicationOptions::*)() const> others{
        &ApplicationOptions::IsMouse, &ApplicationOptions::IsTraceTessolan, &ApplicationOptions::IsTestDriver,
        &ApplicationOptions::IsWebServer, &ApplicationOptions::IsFrameRateVisible};
    for (const auto other : others) {
        // Skips the getter under test; for "-t true" the remaining four must still be false.
        if (other != GetParam().flag) {
            EXPECT_FALSE((options.*other)());
        }
    }
    // Full screen is on by default on the TFT.
    EXPECT_TRUE(options.IsFullScreen());
}

// "--mouse=1" carries option and value in a single argument, the other cases in two. The frame
// rate has three spellings, "-r", "--rate" and "--frameRate", for one field.
INSTANTIATE_TEST_SUITE_P(
    Flags, ApplicationOptionsFlagTest,
    ::testing::Values(FlagCase{"MouseShort", {"-m", "on"}, &ApplicationOptions::IsMouse},
                      FlagCase{"MouseLong", {"--mouse", "true"}, &ApplicationOptions::IsMouse},
                      FlagCase{"MouseEquals", {"--mouse=1"}, &ApplicationOptions::IsMouse},
                      FlagCase{"TraceShort", {"-t", "true"}, &ApplicationOptions::IsTraceTessolan},
                      FlagCase{"TraceLong", {"--trace", "true"}, &ApplicationOptions::IsTraceTessolan},
                      FlagCase{"TestDriver", {"--testDriver", "true"}, &ApplicationOptions::IsTestDriver},
                      FlagCase{"WebServer", {"--webServer", "on"}, &ApplicationOptions::IsWebServer},
                      FlagCase{"RateShort", {"-r", "1"}, &ApplicationOptions::IsFrameRateVisible},
                      FlagCase{"RateLong", {"--rate", "1"}, &ApplicationOptions::IsFrameRateVisible},
                      FlagCase{"FrameRate", {"--frameRate", "1"}, &ApplicationOptions::IsFrameRateVisible}),
    [](const auto& info) { return std::string(info.param.name); });

// The full-screen option turns the TFT's default off.
TEST_F(ApplicationOptionsTest, FullScreenOffOnTheTft)
{
    // The default is on for this output, so a false result can only come from the option.
    UseOutput(std::nullopt);
    ApplicationOptions options(processes, nullptr);
    Parse(options, {"-f", "false"});
    EXPECT_FALSE(options.IsFullScreen());
}

struct ScaleCase
{
    const char* name;
    const char* device;
    std::vector<std::string> words;
    // 1.0 is the default, so in the table it also means that the given value was ignored.
    double scale;
};

class ApplicationOptionsScaleTest : public ApplicationOptionsTest, public ::testing::WithParamInterface<ScaleCase>
{
};

// The scale is taken on the HDMI output only, and only when it is a number.
TEST_P(ApplicationOptionsScaleTest, ScaleOnTheHdmiOutputOnly)
{
    UseOutput(std::string(GetParam().device));
    ApplicationOptions options(processes, nullptr);
    Parse(options, GetParam().words);
    // Exact comparison works because the text "2.22" and the literal 2.22 both convert to the same
    // nearest double.
    EXPECT_EQ(options.GetScale(), GetParam().scale);
}

// "Tft" gives a valid number that the output makes void; "NoNumber" and "Empty" fail as numbers on
// HDMI. All three keep 1.0 and do not end the process.
INSTANTIATE_TEST_SUITE_P(Scales, ApplicationOptionsScaleTest,
                         ::testing::Values(ScaleCase{"HdmiShort", "/dev/fb2", {"-s", "2.22"}, 2.22},
                                           ScaleCase{"HdmiLong", "/dev/fb2", {"--scale", "1.5"}, 1.5},
                                           ScaleCase{"Tft", "/dev/fb0", {"-s", "2.22"}, 1.0},
                                           ScaleCase{"NoNumber", "/dev/fb2", {"-s", "abc"}, 1.0},
                                           ScaleCase{"Empty", "/dev/fb2", {"--scale="}, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Arguments that are no options (the start page, level words) are left to the shell.
TEST_F(ApplicationOptionsTest, PositionalArgumentsPass)
{
    UseOutput(std::nullopt);
    ApplicationOptions options(processes, nullptr);
    // "true" is consumed as the value of "--trace"; "logging", "2" and "quiet" remain as
    // positional words on both sides of it. Reaching the checks shows that the parser did not exit
    // over them.
    Parse(options, {"logging", "--trace", "true", "2", "quiet"});
    EXPECT_TRUE(options.IsTraceTessolan());
    EXPECT_FALSE(options.IsMouse());
}

struct RejectedCase
{
    const char* name;
    std::vector<std::string> words;
    // Matched as a regular expression found anywhere in the error output, so a part of the message
    // is enough.
    const char* message;
};

class ApplicationOptionsRejectedTest : public ApplicationOptionsTest,
                                       public ::testing::WithParamInterface<RejectedCase>
{
};

// A command line that Qt's parser rejects ends the process with 1 and its message.
TEST_P(ApplicationOptionsRejectedTest, EndsTheProcessWithOne)
{
    // This style starts the test binary again for the child instead of continuing from a bare
    // fork, which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UseOutput(std::nullopt);
    ApplicationOptions options(processes, nullptr);
    // Parse exits in the child process only; in the parent these options stay unparsed.
    EXPECT_EXIT(Parse(options, GetParam().words), ::testing::ExitedWithCode(1), GetParam().message);
}

// "-debug" with a single dash is read as the short options d, e, b, u and g, so the message is in
// the plural. The shorter pattern "Unknown option" matches that form too.
INSTANTIATE_TEST_SUITE_P(Rejected, ApplicationOptionsRejectedTest,
                         ::testing::Values(RejectedCase{"Unknown", {"--bogus", "1"}, "Unknown option 'bogus'"},
                                           RejectedCase{"LevelWordWithDash", {"-debug"}, "Unknown option"},
                                           RejectedCase{"MissingValue", {"--mouse"}, "Missing value after '--mouse'"},
                                           RejectedCase{"MissingShortValue", {"-s"}, "Missing value after '-s'"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three switches that go to the controller and the exact text they must give.
struct ControllerCase
{
    const char* name;
    bool trace;
    bool testDriver;
    bool webServer;
    const char* text;
};

class ApplicationOptionsControllerTest : public ApplicationOptionsTest,
                                         public ::testing::WithParamInterface<ControllerCase>
{
};

// The controller option file's text: no trailing blank, a leading one when the trace is off.
TEST_P(ApplicationOptionsControllerTest, ControllerOptionsText)
{
    ApplicationOptions options(processes, nullptr);
    // The setters are used directly, so a failure here points at the text and not at parsing.
    options.SetTraceTessolan(GetParam().trace);
    options.SetTestDriver(GetParam().testDriver);
    options.SetWebServer(GetParam().webServer);
    EXPECT_EQ(options.GetControllerOptions(), GetParam().text);
}

// The blank belongs to the front of the second and third parts, which is why the test driver and
// web server without the trace give " --testDriver true --webServer true". With everything off the
// text is empty, without even a blank.
INSTANTIATE_TEST_SUITE_P(
    Texts, ApplicationOptionsControllerTest,
    ::testing::Values(ControllerCase{"AllOff", false, false, false, ""},
                      ControllerCase{"TestDriverAndWebServer", false, true, true, " --testDriver true --webServer true"},
                      ControllerCase{"TraceOnly", true, false, false, "--trace true"},
                      ControllerCase{"WebServerOnly", false, false, true, " --webServer true"},
                      ControllerCase{"All", true, true, true, "--trace true --testDriver true --webServer true"}),
    [](const auto& info) { return std::string(info.param.name); });

// The log line on the TFT with only sshd found, and the three checks through pidof without a shell.
TEST_F(ApplicationOptionsTest, LogLineRunsTheServiceChecks)
{
    UseOutput(std::nullopt);
    // Set before the options are streamed, because the service checks make their processes during
    // that output.
    processes.prepare = [](FakeProcess& process) {
        process.onExecute = [](const QString&, const QStringList& arguments) {
            // The returned number stands for pidof's exit code: 0 for sshd alone, 1 for the two
            // others.
            return arguments == QStringList{"sshd"} ? 0 : 1;
        };
    };
    ApplicationOptions options(processes, nullptr);

    std::ostringstream text;
    text << static_cast<const Oru::Maintenance::Domain::IApplicationOptions&>(options);

    // The whole line is compared, so spelling, blanks and order all count. The scale 1.0 prints as
    // "1" in the stream's default number format.
    EXPECT_EQ(text.str(), "ARM build hmdi:false fullscreen:true scale: 1 mouse:false traceTessolan:false "
                          "testDriver:false webServer:false frameRate:false VNC:false SSH:true Telnet:false");
    std::vector<QString> commands;
    for (const auto& creation : processes.created) {
        // pidof's own output is not forwarded; the answer comes from its exit code.
        EXPECT_EQ(creation.mode, Oru::Wy::Qt::Core::ProcessForwardOutputMode::None);
        for (const auto& executed : creation.process->executed)
            commands.push_back(executed.program + " " + executed.arguments.join(" "));
    }
    // Exactly three commands in the order of the VNC, SSH and Telnet fields, so one log line costs
    // three process runs.
    EXPECT_THAT(commands, ElementsAre("pidof framebuffer-vncserver", "pidof sshd", "pidof telnetd"));
    // Booleans stay words on the stream.
    text.str("");
    // Emptying the text keeps the stream's format flags. A fresh stream would print "1" here, so
    // "true" shows that the log operator leaves the word format switched on.
    text << true;
    EXPECT_EQ(text.str(), "true");
}

// A service counts as running only when pidof exits with 0: not when it fails, crashes or
// cannot start. Nothing is cached.
TEST_F(ApplicationOptionsTest, ServiceRunsOnlyWhenPidofSucceeds)
{
    int result = 0;
    // `result` is captured by reference, so each change in the loop below reaches the next process
    // without a new `prepare`.
    processes.prepare = [&result](FakeProcess& process) {
        process.onExecute = [&result](const QString&, const QStringList&) { return result; };
    };
    ApplicationOptions options(processes, nullptr);
    // QProcess reports -1 for a crash and -2 for a program that cannot start. The last 0 shows
    // that earlier failures do not stick.
    for (const int code : {0, 1, -1, -2, 0}) {
        result = code;
        EXPECT_EQ(options.IsTelnetRunning(), code == 0) << code;
    }
    // One process for each of the five calls; a remembered answer would give fewer.
    EXPECT_EQ(processes.created.size(), 5u);
}

TEST_F(ApplicationOptionsTest, GetEnvReadsTheVariable)
{
    ::setenv("ORU_MAINTENANCE_TEST_VARIABLE", "value", 1);
    EXPECT_EQ(ApplicationOptions::GetEnv("ORU_MAINTENANCE_TEST_VARIABLE"), "value");
    ::unsetenv("ORU_MAINTENANCE_TEST_VARIABLE");
    // An unset variable reads as an empty string, so a caller cannot tell it from one that is set
    // but empty.
    EXPECT_EQ(ApplicationOptions::GetEnv("ORU_MAINTENANCE_TEST_VARIABLE"), "");
}

} // namespace
