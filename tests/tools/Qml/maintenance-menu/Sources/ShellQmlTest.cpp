// The shell's start page from the command line and the option files it leaves for the
// launcher: their texts per option, a planted link, and a folder that cannot be written.
#include "Sources/Application.h"
#include "Sources/OptionFiles.h"

#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

using Oru::DevireController::Tool::Application;
using Oru::Maintenance::Domain::OptionFiles;
using Oru::Testing::ReadFile;
using Oru::Testing::RecordingLogger;
using Oru::Testing::TemporaryFolder;
using ::testing::ElementsAre;

namespace {

// Plain option values.
class Options : public Oru::Maintenance::Domain::IApplicationOptions
{
public:
    double GetScale() const override { return scale; }
    void SetScale(double value) override { scale = value; }
    bool IsHdmi() const override { return hdmi; }
    // Full screen, frameless and mouse all follow from hdmi, so a test sets one flag and cannot
    // build a contradictory output.
    bool IsFullScreen() const override { return !hdmi; }
    bool IsFrameLess() const override { return !hdmi; }
    bool IsMouse() const override { return hdmi; }
    bool IsTraceTessolan() const override { return trace; }
    bool IsTestDriver() const override { return testDriver; }
    bool IsWebServer() const override { return webServer; }
    bool IsFrameRateVisible() const override { return frameRate; }
    bool IsVncServerRunning() const override { return false; }
    bool IsSshRunning() const override { return false; }
    bool IsTelnetRunning() const override { return false; }
    std::string GetControllerOptions() const override
    {
        // The trace text has no blank in front, the other two do. Without trace the result
        // therefore starts with a blank, as in " --testDriver true", and the expected texts below
        // contain it.
        return std::string(trace ? "--trace true" : "") + (testDriver ? " --testDriver true" : "") +
               (webServer ? " --webServer true" : "");
    }
    void SetTraceTessolan(bool on) override { trace = on; }
    void SetTestDriver(bool on) override { testDriver = on; }
    void SetWebServer(bool on) override { webServer = on; }
    void SetFrameRateVisible(bool on) override { frameRate = on; }

    // Public so that tests can set them directly. The defaults describe the TFT at scale 1 with
    // everything off, for which both option files are empty.
    double scale = 1.0;
    bool hdmi = false;
    bool trace = false;
    bool testDriver = false;
    bool webServer = false;
    bool frameRate = false;
};

// The last argument that is no level word, once one leading '-' or '/' is dropped.
TEST(StartPageTest, LastArgumentThatIsNoLevelWord)
{
    // Level words count in any case and with either prefix, so "maint" survives four of them after
    // it. Option values are not recognised as such: "--trace true" gives "true". Only one leading
    // character is dropped, so "--debug" becomes "-debug", which is no level word.
    const struct
    {
        std::vector<std::string> words;
        const char* page;
    } cases[] = {
        {{}, ""},
        {{"logging"}, "logging"},
        {{"2"}, "2"},
        {{"Logging", "--trace", "true"}, "true"},
        {{"/quiet"}, ""},
        {{"debug"}, ""},
        {{"maint", "-VERBOSE", "Silent", "/full", "trace"}, "maint"},
        {{"--scale", "2.22"}, "2.22"},
        {{"-s"}, "s"},
        {{"/Design"}, "Design"},
        {{"--debug"}, "-debug"},
        {{"Validation", "-quiet"}, "Validation"},
    };
    for (const auto& entry : cases) {
        std::vector<std::string> words = entry.words;
        // The program's name comes first, as in main. It must not be taken as a page: with no
        // further words the result is empty.
        words.insert(words.begin(), "Maintenance");
        // These pointers lead into the strings of words, so words must not be changed once they
        // are collected; the insertion above has to come first.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        // The closing null pointer of a real argv; it is not part of the count passed below.
        argv.push_back(nullptr);
        EXPECT_EQ(Application::StartPage(static_cast<int>(words.size()), argv.data()).toStdString(), entry.page)
            << ::testing::PrintToString(entry.words);
    }
    // A count without an array must give no page instead of reading through the null pointer.
    EXPECT_TRUE(Application::StartPage(3, nullptr).isEmpty());
}

class OptionFilesTest : public ::testing::Test
{
protected:
    // Ends with a slash, so that a name such as "missing/" can be appended directly.
    std::string Folder() const { return folder.Path().string() + "/"; }
    std::string Read(const char* name) const { return ReadFile(folder.Path() / name); }

    TemporaryFolder folder{"oru-menu-options"};
};

// The texts for each combination; the TFT never carries a scale; all off leaves two empty files.
TEST_F(OptionFilesTest, TextsPerCombination)
{
    const struct
    {
        const char* name;
        // Options has a base class with virtual functions and so is no aggregate; the rows set
        // single fields in a lambda that is called on the spot.
        Options options;
        const char* controller;
        // The scale is written only for HDMI and without a blank in front, the frame rate with
        // one. So the frame rate alone gives " --frameRate true", and both together are separated
        // by a single blank.
        const char* qml;
    } cases[] = {
        {"all off", {}, "", ""},
        {"TFT frame rate", [] { Options o; o.frameRate = true; return o; }(), "", " --frameRate true"},
        {"TFT scale never written", [] { Options o; o.scale = 2.22; return o; }(), "", ""},
        {"HDMI", [] { Options o; o.hdmi = true; return o; }(), "", "--scale 1.000000"},
        {"HDMI zoom and frame rate",
         [] { Options o; o.hdmi = true; o.scale = 2.22; o.frameRate = true; return o; }(), "",
         "--scale 2.220000 --frameRate true"},
        {"test driver and web server",
         [] { Options o; o.testDriver = true; o.webServer = true; return o; }(), " --testDriver true --webServer true",
         ""},
        {"trace", [] { Options o; o.trace = true; o.hdmi = true; o.scale = 1.5; return o; }(), "--trace true",
         "--scale 1.500000"},
        {"everything",
         [] { Options o; o.trace = o.testDriver = o.webServer = o.frameRate = o.hdmi = true; return o; }(),
         "--trace true --testDriver true --webServer true", "--scale 1.000000 --frameRate true"},
    };
    // All cases save into the same folder, so each Save must replace what the last one left: the
    // third case expects an empty qml.txt right after the second wrote the frame rate to it.
    for (const auto& entry : cases) {
        OptionFiles(Folder()).Save(entry.options);
        EXPECT_EQ(Read("controller.txt"), entry.controller) << entry.name;
        EXPECT_EQ(Read("qml.txt"), entry.qml) << entry.name;
        EXPECT_EQ(OptionFiles::GetQmlOptions(entry.options), entry.qml) << entry.name;
    }
}

// A decimal-comma locale still writes a decimal point, as the launcher parses it.
TEST_F(OptionFilesTest, ScaleIgnoresTheLocale)
{
    // A null name only asks for the current locale. The answer is copied, because later setlocale
    // calls may overwrite the buffer it points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    // The same locales under two spellings, since systems name them differently. A call that fails
    // returns null and leaves the locale unchanged, so skipping below needs no restoring.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            comma = name;
            break;
        }
    }
    if (comma == nullptr)
        GTEST_SKIP() << "this machine has no decimal-comma locale";
    Options options;
    options.hdmi = true;
    options.scale = 2.22;
    const std::string text = OptionFiles::GetQmlOptions(options);
    // The locale belongs to the whole process, so it is put back before the check and before other
    // tests run.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, "--scale 2.220000") << comma;
}

// A link planted at a file's name is replaced by the file; its target stays as it was.
TEST_F(OptionFilesTest, PlantedLinkIsReplaced)
{
    // The unnamed stream is closed at the end of the statement, so the text is in the file before
    // the link to it is made.
    std::ofstream(folder.Path() / "target") << "keep";
    std::filesystem::create_symlink(folder.Path() / "target", folder.Path() / "controller.txt");
    Options options;
    options.testDriver = true;
    OptionFiles(Folder()).Save(options);
    // is_symlink looks at the name itself and does not follow it, so a link that had merely been
    // written through would still be found here.
    EXPECT_FALSE(std::filesystem::is_symlink(folder.Path() / "controller.txt"));
    EXPECT_EQ(Read("controller.txt"), " --testDriver true");
    EXPECT_EQ(Read("target"), "keep");
}

// A folder that cannot be written: one Error per file, both tried, nothing thrown, nothing else logged.
TEST_F(OptionFilesTest, UnwritableFolderLogsBothFiles)
{
    RecordingLogger logger(RecordingLogger::Level::Error);
    Options options;
    options.hdmi = true;
    // The folder is not created by Save either, as the last check of this part shows.
    EXPECT_NO_THROW(OptionFiles(Folder() + "missing/", &logger).Save(options));
    // ElementsAre also fixes the order and the number: controller first, qml second, one message
    // each.
    EXPECT_THAT(logger.Messages(), ElementsAre("Cannot save controller options", "Cannot save qml options"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));

    // The first failing does not keep the second from being written.
    std::filesystem::create_directories(folder.Path() / "controller.txt" / "occupied");
    // controller.txt is now a folder with something in it, which neither opening for writing nor
    // renaming a file over it can replace. The two earlier messages are dropped so that only this
    // Save is judged.
    logger.Clear();
    OptionFiles(Folder(), &logger).Save(options);
    EXPECT_THAT(logger.Messages(), ElementsAre("Cannot save controller options"));
    EXPECT_EQ(Read("qml.txt"), "--scale 1.000000");
}

} // namespace
