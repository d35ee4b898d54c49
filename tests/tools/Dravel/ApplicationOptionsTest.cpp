// The viewer's options: the display-dependent defaults, each option's values, the file argument and the parse errors.
#include "Dravel/Infrastructure/ApplicationOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using Oru::Viewer::Infrastructure::ApplicationOptions;

namespace {

// Sets QT_QPA_EGLFS_FB (or removes it) for one test and restores it after.
class ApplicationOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* value = std::getenv("QT_QPA_EGLFS_FB"))
            _saved = value;
        unsetenv("QT_QPA_EGLFS_FB");
    }
    void TearDown() override
    {
        if (_saved)
            setenv("QT_QPA_EGLFS_FB", _saved->c_str(), 1);
        else
            unsetenv("QT_QPA_EGLFS_FB");
    }

    static void Parse(ApplicationOptions& options, std::vector<std::string> words)
    {
        words.insert(words.begin(), "Dravel");
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        options.Parse(static_cast<int>(words.size()), argv.data(), nullptr);
    }

private:
    std::optional<std::string> _saved;
};

struct DisplayCase
{
    const char* name;
    const char* frameBuffer; // null: not set
    bool hdmi;
};

class ApplicationOptionsDisplayTest : public ApplicationOptionsTest, public ::testing::WithParamInterface<DisplayCase>
{
};

} // namespace

// The HDMI output is the whole value "/dev/fb2" in any case; a longer name or none is the panel's display.
TEST_P(ApplicationOptionsDisplayTest, DefaultsFollowTheFrameBuffer)
{
    if (GetParam().frameBuffer != nullptr)
        setenv("QT_QPA_EGLFS_FB", GetParam().frameBuffer, 1);
    const ApplicationOptions options;
    EXPECT_EQ(GetParam().hdmi, options.IsHdmi());
    EXPECT_EQ(GetParam().hdmi ? 2.0 : 1.0, options.GetScale());
    EXPECT_EQ(!GetParam().hdmi, options.IsFullScreen());
    EXPECT_EQ(GetParam().hdmi, options.IsMouse());
    EXPECT_FALSE(options.IsFrameLess());
    EXPECT_FALSE(options.IsFrameRateVisible());
    EXPECT_EQ("", options.GetFile());
}

INSTANTIATE_TEST_SUITE_P(Displays, ApplicationOptionsDisplayTest,
                         ::testing::Values(DisplayCase{"Unset", nullptr, false}, DisplayCase{"Empty", "", false},
                                           DisplayCase{"Hdmi", "/dev/fb2", true},
                                           DisplayCase{"HdmiInCapitals", "/DEV/FB2", true},
                                           DisplayCase{"LongerName", "/dev/fb20", false},
                                           DisplayCase{"Panel", "/dev/fb0", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// "on" and "true" in any case set a flag, anything else clears it, also against the HDMI default.
TEST_F(ApplicationOptionsTest, FlagValues)
{
    const struct
    {
        std::vector<std::string> words;
        bool mouse;
    } cases[] = {
        {{"--mouse", "on"}, true},  {{"--mouse", "ON"}, true},  {{"--mouse", "TRUE"}, true},
        {{"-m", "true"}, true},     {{"--mouse=On"}, true},     {{"--mouse", "yes"}, false},
        {{"--mouse", "1"}, false},  {{"--mouse", ""}, false},
    };
    for (const auto& entry : cases) {
        ApplicationOptions options;
        Parse(options, entry.words);
        EXPECT_EQ(entry.mouse, options.IsMouse()) << entry.words.back();
    }
    setenv("QT_QPA_EGLFS_FB", "/dev/fb2", 1);
    ApplicationOptions hdmi;
    Parse(hdmi, {"--mouse", "yes"});
    EXPECT_FALSE(hdmi.IsMouse()) << "yes clears the HDMI default";

    ApplicationOptions others;
    Parse(others, {"--fullscreen", "off", "--frameRate", "on"});
    EXPECT_FALSE(others.IsFullScreen());
    EXPECT_TRUE(others.IsFrameRateVisible());
    ApplicationOptions shortNames;
    Parse(shortNames, {"-f", "false", "-r", "true"});
    EXPECT_FALSE(shortNames.IsFullScreen());
    EXPECT_TRUE(shortNames.IsFrameRateVisible());
    ApplicationOptions rate;
    Parse(rate, {"--rate", "on"});
    EXPECT_TRUE(rate.IsFrameRateVisible());
}

// A missing option keeps the default flag; a scale that is no number keeps the scale.
TEST_F(ApplicationOptionsTest, MissingOptionsAndScale)
{
    setenv("QT_QPA_EGLFS_FB", "/dev/fb2", 1);
    ApplicationOptions kept;
    Parse(kept, {});
    EXPECT_TRUE(kept.IsMouse());
    EXPECT_FALSE(kept.IsFullScreen());
    EXPECT_EQ(2.0, kept.GetScale());

    ApplicationOptions notANumber;
    Parse(notANumber, {"--scale", "big"});
    EXPECT_EQ(2.0, notANumber.GetScale());
    unsetenv("QT_QPA_EGLFS_FB");
    ApplicationOptions scaled;
    Parse(scaled, {"--scale", "1.5"});
    EXPECT_EQ(1.5, scaled.GetScale());
    ApplicationOptions shortScale;
    Parse(shortScale, {"-s", "0.5"});
    EXPECT_EQ(0.5, shortScale.GetScale());
}

// The first positional argument, read as Latin-1, becomes the file argument in UTF-8; further ones are ignored.
TEST_F(ApplicationOptionsTest, FileArgument)
{
    ApplicationOptions options;
    Parse(options, {"caf\xe9", "second", "--mouse", "on"});
    EXPECT_EQ("caf\xc3\xa9", options.GetFile());
    EXPECT_TRUE(options.IsMouse());
}

// Unknown options, compacted unknown short options and missing values end the process with status 1 and the parser's text.
TEST_F(ApplicationOptionsTest, ParseErrorsExit)
{
    const struct
    {
        std::vector<std::string> words;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "^Unknown option 'bogus'\\.\n$"},
        {{"-touch"}, "^Unknown options: t, o, u, c, h\\.\n$"},
        {{"--mouse"}, "^Missing value after '--mouse'\\.\n$"},
        {{"--help"}, "^Unknown option 'help'\\.\n$"},
    };
    // The test process has threads: the child re-runs the binary up to this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& entry : cases) {
        ApplicationOptions options;
        EXPECT_EXIT(Parse(options, entry.words), ::testing::ExitedWithCode(1), entry.error) << entry.words[0];
    }
}

// The log line names every option, with the flags as digits and the scale in shortest form.
TEST_F(ApplicationOptionsTest, Log)
{
    std::ostringstream panel;
    ApplicationOptions().Log(panel);
    EXPECT_EQ("ARM build hmdi:0 fullscreen:1 scale: 1 mouse:0 frameRate:0", panel.str());

    setenv("QT_QPA_EGLFS_FB", "/dev/FB2", 1);
    ApplicationOptions hdmi;
    Parse(hdmi, {"--scale", "1.5", "-r", "on"});
    std::ostringstream text;
    hdmi.Log(text);
    EXPECT_EQ("ARM build hmdi:1 fullscreen:0 scale: 1.5 mouse:1 frameRate:1", text.str());
}
