// The private mount namespaces of the program tests: a /tmp like a real machine's, the test's files in it, the checkout visible, and the command-line form.
#include "support/PrivateMounts.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// The file system type, mode and owner of /tmp as the program sees them, then `more`.
const std::string Describe = "stat -f -c %T /tmp && stat -c '%a %u' /tmp && ";

int ExitCode(const Oru::Testing::ProgramRun& run)
{
    return run.status && WIFEXITED(*run.status) ? WEXITSTATUS(*run.status) : -1;
}

class PrivateMountsTest : public ::testing::Test
{
protected:
    void SetUp() override { ORU_SKIP_WITHOUT_PRIVATE_MOUNTS(); }

    static Oru::Testing::ProgramRun Shell(const std::string& script,
                                          const std::vector<Oru::Testing::BindMount>& mounts = {})
    {
        return Oru::Testing::RunWithPrivateMounts("/bin/sh", {"-c", script}, mounts, "");
    }
};

// Without a mount over it, /tmp is a fresh tmpfs: the test's own folders under the
// machine's /tmp are not there, and what the program writes there is gone after it.
TEST_F(PrivateMountsTest, WithoutAMountTmpIsAFreshTmpfs)
{
    const Oru::Testing::TemporaryFolder folder("oru-private-mounts");
    std::ofstream(folder.Path() / "marker") << "host";
    const auto run = Shell(Describe + "test ! -e '" + (folder.Path() / "marker").string() +
                           "' && echo written > /tmp/left");
    EXPECT_EQ(0, ExitCode(run)) << run.error;
    EXPECT_EQ("tmpfs\n1777 0\n", run.output);
    EXPECT_FALSE(fs::exists("/tmp/left"));
}

// A PrivateTmp is that /tmp: the test's files are there, what the program writes stays
// for the test, and the next run finds it.
TEST_F(PrivateMountsTest, APrivateTmpIsTheProgramsTmp)
{
    const Oru::Testing::PrivateTmp tmp("oru-private-mounts");
    std::ofstream(tmp / "given") << "from the test\n";
    const auto first = Shell(Describe + "cat /tmp/given && echo written > /tmp/left", {tmp.Mount()});
    EXPECT_EQ(0, ExitCode(first)) << first.error;
    EXPECT_EQ("tmpfs\n1777 0\nfrom the test\n", first.output);
    EXPECT_EQ("written\n", Oru::Testing::ReadFile(tmp / "left"));
    const auto second = Shell("cat /tmp/left", {tmp.Mount()});
    EXPECT_EQ("written\n", second.output) << second.error;
}

// Any other folder over /tmp would give the program a /tmp unlike a real machine's:
// a plain folder, or one inside a tmpfs (as a machine's /tmp may be) that is not its root.
TEST_F(PrivateMountsTest, AFolderThatIsNoPrivateTmpIsRefusedOverTmp)
{
    const Oru::Testing::TemporaryFolder plain("oru-private-mounts");
    const Oru::Testing::PrivateTmp tmp("oru-private-mounts");
    fs::create_directories(tmp / "inside");
    for (const fs::path& folder : {plain.Path(), tmp / "inside"}) {
        const auto run = Shell("echo ran", {{folder.string(), "/tmp"}});
        EXPECT_EQ(127, ExitCode(run)) << folder;
        EXPECT_EQ("", run.output) << folder;
        EXPECT_THAT(run.error, HasSubstr("a folder over /tmp that is no PrivateTmp: Invalid argument")) << folder;
    }
}

// The checkout and the build folder stay where they are, under /tmp too, and a test
// folder below /tmp bound at its own path is made there.
TEST_F(PrivateMountsTest, TheCheckoutAndNamedFoldersStayVisible)
{
    const Oru::Testing::TemporaryFolder folder("oru-private-mounts");
    std::ofstream(folder.Path() / "marker") << "host\n";
    const std::string marker = (folder.Path() / "marker").string();
    const auto run = Shell("test -f '" ORU_TEST_SOURCE_DIR "/CMakeLists.txt' && test -f '" ORU_TEST_BUILD_DIR
                           "/CMakeCache.txt' && cat '" + marker + "'",
                           Oru::Testing::FoldersNamedBelowTmp({marker}));
    EXPECT_EQ(0, ExitCode(run)) << run.error;
    EXPECT_EQ("host\n", run.output);
}

// The folders directly below /tmp that arguments and environment entries name.
TEST(FoldersNamedBelowTmpTest, NamesEachFolderOnce)
{
    const Oru::Testing::TemporaryFolder first("oru-private-mounts");
    const Oru::Testing::TemporaryFolder second("oru-private-mounts");
    const std::string a = first.Path().string();
    const std::string b = second.Path().string();
    const auto mounts = Oru::Testing::FoldersNamedBelowTmp(
        {a + "/x", "--folder", "PREFIX=" + b + "/share", a + "/y", "/tmp", "/tmp/", "/var/log/x",
         "/tmp/oru-no-such-folder-here/x", "relative/tmp/x"});
    ASSERT_EQ(2u, mounts.size());
    EXPECT_EQ(a, mounts[0].source);
    EXPECT_EQ(a, mounts[0].target);
    EXPECT_EQ(b, mounts[1].source);
    EXPECT_EQ(b, mounts[1].target);
}

// The command-line form: the same /tmp, the PrivateTmp's files, env's assignments for the
// program only, and a loopback of its own.
TEST_F(PrivateMountsTest, TheCommandLineFormMakesTheSameTmp)
{
    const Oru::Testing::PrivateTmp tmp("oru-private-mounts");
    std::ofstream(tmp / "given") << "from the test\n";
    Oru::Testing::PrivateRun run;
    run.mounts = {tmp.Mount()};
    run.privateNetwork = true;
    run.environment = {"ORU_GIVEN=value"};
    const auto result = Oru::Testing::RunProgram(
        run.Program(),
        run.Words("/bin/sh", {"-c", Describe + "cat /tmp/given && echo \"$ORU_GIVEN\" && "
                                              "ip -o link | cut -d ' ' -f 2,3"}),
        "");
    EXPECT_EQ(0, ExitCode(result)) << result.error;
    EXPECT_EQ("tmpfs\n1777 0\nfrom the test\nvalue\nlo: <LOOPBACK,UP,LOWER_UP>\n", result.output);
}

// A set-up failure of the command-line form ends it with 125 and says what failed.
TEST_F(PrivateMountsTest, TheCommandLineFormNamesAFailedMount)
{
    Oru::Testing::PrivateRun run;
    run.mounts = {{"/nonexistent/oru-source", "/media"}};
    const auto result = Oru::Testing::RunProgram(run.Program(), run.Words("/bin/true", {}), "");
    EXPECT_EQ(125, ExitCode(result));
    EXPECT_EQ("OruPrivateRun: /nonexistent/oru-source: No such file or directory\n", result.error);
}

} // namespace
