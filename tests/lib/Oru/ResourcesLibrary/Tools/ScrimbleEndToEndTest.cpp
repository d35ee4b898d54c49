// The capture program run as a child process over the stand-in frame buffer, in an empty working folder.
#include "support/FakeFrameBuffer.h"
#include "support/Preload.h"
#include "support/PrivateMounts.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using Oru::Testing::FakeScreen;
using Oru::Testing::PrivateTmp;

extern char** environ;

namespace {

class ScrimbleEndToEndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
        std::filesystem::create_directory(work);
        std::ofstream(device, std::ios::binary) << std::string(1536000, '\x40');
    }

    // The program's exit status; its output goes to `output`.
    int Run(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment = {})
    {
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable) {
            const std::string text = *variable;
            if (text.rfind("ASAN_OPTIONS=", 0) != 0 && !Oru::Testing::SetsPreload(text))
                environment.push_back(text);
        }
        // getenv takes the first of two entries: the test's own come first.
        environment.insert(environment.begin(), extraEnvironment.begin(), extraEnvironment.end());
        const char* asan = std::getenv("ASAN_OPTIONS");
        // The preloaded stand-in comes before the sanitizer's runtime in a sanitizer build.
        environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                              "verify_asan_link_order=0");
        for (const std::string& entry : Oru::Testing::PreloadEnvironment(ORU_FAKE_FRAME_BUFFER_PRELOAD))
            environment.push_back(entry);
        // The test's PrivateTmp is the program's /tmp: the device and the stored number live there.
        environment.push_back("FRAMEBUFFER=/tmp/fb0");
        environment.push_back("ORU_FAKE_FB=" + FakeScreen{}.ToEnvironment());
        arguments.insert(arguments.begin(), ORU_SCRIMBLE);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        const std::string log = (folder.Path() / "output.txt").string();

        const pid_t child = fork();
        if (child == 0) {
            if (!freopen(log.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0)
                _exit(126);
            if (Oru::Testing::EnterPrivateMounts({folder.Mount()}, work.string()))
                _exit(125);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::ifstream file(log);
        output.assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(work))
            if (entry.is_regular_file())
                names.insert(std::filesystem::relative(entry.path(), work).string());
        return names;
    }
    std::string Index() const
    {
        std::ifstream file(index);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    PrivateTmp folder{"oru-scrimble"};
    std::filesystem::path work = folder.Path() / "work";
    std::filesystem::path device = folder.Path() / "fb0";
    std::filesystem::path index = folder.Path() / "screen_index.txt";
    std::string output;
};

// Catches a number that does not advance, or names that differ in more than the number.
TEST_F(ScrimbleEndToEndTest, TwoRunsWriteNumberedFilesAndTheIndex)
{
    ASSERT_EQ(Run({}), 0) << output;
    EXPECT_EQ(Files(), (std::set<std::string>{"image001.png"}));
    EXPECT_EQ(Index(), "2");
    ASSERT_EQ(Run({}), 0) << output;
    EXPECT_EQ(Files(), (std::set<std::string>{"image001.png", "image002.png"}));
    EXPECT_EQ(Index(), "3");
}

TEST_F(ScrimbleEndToEndTest, StoredNumberIndexAndFormatOptions)
{
    std::ofstream(index) << "5";
    ASSERT_EQ(Run({"bmp"}), 0) << output;
    ASSERT_EQ(Run({"index", "7", "-format", "raw"}), 0) << output;
    ASSERT_EQ(Run({"x", "shots/cap%u.bmp"}), 1) << output; // the folder does not exist
    std::filesystem::create_directory(work / "shots");
    ASSERT_EQ(Run({"x", "shots/cap%u.bmp"}), 0) << output;
    EXPECT_EQ(Files(), (std::set<std::string>{"image005.bmp", "image007.raw", "shots/cap8.bmp"}));
    EXPECT_EQ(std::filesystem::file_size(work / "image007.raw"), 1536000u);
    EXPECT_EQ(std::filesystem::file_size(work / "image005.bmp"), 54u + 1536000u);
    EXPECT_EQ(Index(), "9");
}

TEST_F(ScrimbleEndToEndTest, HelpStillCaptures)
{
    ASSERT_EQ(Run({"-help"}), 0);
    EXPECT_NE(output.find("[format] [naming] [index 1]\nformat    raw | bmp | png [Png]\n"), std::string::npos) << output;
    EXPECT_EQ(Files(), (std::set<std::string>{"image001.png"}));
}

TEST_F(ScrimbleEndToEndTest, BadPatternIsASyntaxErrorAndCapturesWithTheDefault)
{
    ASSERT_EQ(Run({"x", "cap%s"}), 0);
    EXPECT_NE(output.find("Invalid option naming, invalid pattern cap%s"), std::string::npos) << output;
    EXPECT_EQ(Files(), (std::set<std::string>{"image001.png"}));
}

// Catches an index that wraps: -1 is refused with the option's message, and the capture goes
// on with the stored number as after any syntax message.
TEST_F(ScrimbleEndToEndTest, IndexOutsideItsRangeIsRefused)
{
    std::ofstream(index) << "4";
    ASSERT_EQ(Run({"index", "-1"}), 0) << output;
    EXPECT_EQ(0u, output.find("Invalid option index\n[format] [naming] [index 4]\n")) << output;
    EXPECT_EQ(Files(), (std::set<std::string>{"image004.png"}));
    EXPECT_EQ(Index(), "5");
}

// Catches a failure that still advances the number or leaves a file behind.
TEST_F(ScrimbleEndToEndTest, FailuresExitWithOneAndKeepTheIndex)
{
    std::ofstream(index) << "3";
    EXPECT_EQ(Run({}, {"ORU_FAKE_FB_FAIL=FBIOGET_VSCREENINFO"}), 1);
    EXPECT_NE(output.find("ioctl FBIOGET_VSCREENINFO: Invalid argument"), std::string::npos) << output;
    EXPECT_EQ(Run({"x", "shots/cap%u.xyz"}), 1);
    EXPECT_NE(output.find("PreCondition output"), std::string::npos) << output;
    EXPECT_EQ(Run({}, {"ORU_FAKE_FB=800 480 32 3328"}), 1);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(Index(), "3");
}

TEST_F(ScrimbleEndToEndTest, PatternWithoutNumberOverwritesOneFile)
{
    ASSERT_EQ(Run({"x", "screen"}), 0) << output;
    ASSERT_EQ(Run({"x", "screen"}), 0) << output;
    EXPECT_EQ(Files(), (std::set<std::string>{"screen.png"}));
    EXPECT_EQ(Index(), "3");
}

} // namespace
