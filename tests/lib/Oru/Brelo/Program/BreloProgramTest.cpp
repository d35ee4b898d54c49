// The brelo program as built, run on its fixed paths in a private mount namespace: command words,
// installations by path, by name over HTTPS and from a file source, updates, the log and the signals.
#include "support/LoopbackDownloadServers.h"
#include "support/PackageArchives.h"
#include "support/PrivateMounts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
namespace fs = std::filesystem;

namespace {

const char* const Help = "Package manager for the ORU Devire Platform";
const char* const CommandLine = "The command to execute [install|update|version]";

// The program sees the test's PrivateTmp as /tmp, so every path it is given starts there.
class BreloProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
        for (const char* folder : {"config", "bin", "etc-upper", "etc-work", "var-upper/brelo", "var-work",
                                   "share-upper/config", "share-work", "media/sdcard/brelo", "source", "pkgs",
                                   "installed"})
            fs::create_directories(Root() / folder);
        std::ofstream(Root() / "config" / "brelo-log.cfg")
            << "log4cplus.rootLogger=DEBUG, file\n"
               "log4cplus.appender.file=log4cplus::FileAppender\n"
               "log4cplus.appender.file.File=brelo.log\n"
               "log4cplus.appender.file.Append=true\n"
               "log4cplus.appender.file.layout=log4cplus::PatternLayout\n"
               "log4cplus.appender.file.layout.ConversionPattern=%-5p %c - %m%n\n";
        // The workstation is never reached: unreachable at once, or a sleep until killed.
        const fs::path ping = Root() / "bin" / "ping";
        std::ofstream(ping) << "#!/bin/sh\n"
                               "echo \"$@\" >> /tmp/ping.args\n"
                               "if [ -f /tmp/ping.sleep ]; then echo $$ > /tmp/ping.pid; exec sleep 20; fi\n"
                               "exit 1\n";
        fs::permissions(ping, fs::perms::owner_all);
        std::ofstream(Root() / "etc-upper" / "os-version.txt") << "4.2.0.1\n";
    }

    void TearDown() override
    {
        std::ifstream pidFile(Root() / "ping.pid");
        pid_t pid = 0;
        if (pidFile >> pid && pid > 0)
            kill(pid, SIGKILL);
        fs::remove(Root() / "ping.pid");
    }

    fs::path Root() const { return _root.Path(); }

    std::vector<Oru::Testing::BindMount> Mounts() const
    {
        const auto at = [this](const char* name) { return (Root() / name).string(); };
        return {Oru::Testing::OverlayMount("/etc", at("etc-upper"), at("etc-work")),
                Oru::Testing::OverlayMount("/var", at("var-upper"), at("var-work")),
                Oru::Testing::OverlayMount("/usr/share", at("share-upper"), at("share-work")),
                {at("media"), "/media"},
                _root.Mount()};
    }

    static std::vector<std::string> Environment()
    {
        return {"PATH=/tmp/bin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin", "LANG=C.UTF-8"};
    }

    // The working folder is entered by its path inside the namespace, so that the
    // program's children can enter it by name; sh gives way to the program.
    static std::vector<std::string> ShellWords(const std::vector<std::string>& words)
    {
        std::vector<std::string> all{"-c", "cd /tmp && exec \"$0\" \"$@\"", ORU_BRELO_PROGRAM};
        all.insert(all.end(), words.begin(), words.end());
        return all;
    }

    Oru::Testing::ProgramRun Run(const std::vector<std::string>& words) const
    {
        return Oru::Testing::RunWithPrivateMounts("/bin/sh", ShellWords(words), Mounts(), std::string(),
                                                  std::chrono::seconds(60), Environment());
    }

    Oru::Testing::PrivateMountsChild Start(const std::vector<std::string>& words) const
    {
        return Oru::Testing::StartWithPrivateMounts("/bin/sh", ShellWords(words), Mounts(), std::string(),
                                                    Environment());
    }

    std::string Log() const { return Oru::Testing::ReadBytes(Root() / "brelo.log"); }

    // A package file whose data holds "data.txt" and installs into /tmp/installed/<name>.
    void MakePackage(const fs::path& file, const std::string& name, const std::string& version) const
    {
        const fs::path data = Root() / "stage-data.tar.gz";
        Oru::Testing::MakeArchive(data, Root() / "stage-data", {{"data.txt", name + " " + version + "\n"}});
        fs::create_directories(Root() / "installed" / name);
        const std::string metadata = "{\"name\":\"" + name + "\",\"version\":\"" + version +
                                     "\",\"install_dir\":\"/tmp/installed/" + name + "\"}";
        Oru::Testing::MakeArchive(file, Root() / "stage-package",
                                  Oru::Testing::PackageMembers(metadata, Oru::Testing::ReadBytes(data),
                                                               "/tmp/scripts.trace"));
    }

    // A package file whose data archive is `data`, installed into /tmp/installed/<folder>.
    void MakePackageOf(const fs::path& file, const std::string& name, const fs::path& data,
                       const std::string& folder) const
    {
        const std::string metadata = "{\"name\":\"" + name + "\",\"version\":\"1.0\",\"install_dir\":\"/tmp/installed/" +
                                     folder + "\"}";
        Oru::Testing::MakeArchive(file, Root() / "stage-package",
                                  Oru::Testing::PackageMembers(metadata, Oru::Testing::ReadBytes(data),
                                                               "/tmp/scripts.trace"));
    }

    void WriteRecord(const std::string& name, const std::string& version) const
    {
        std::ofstream(Root() / "var-upper" / "brelo" / name)
            << "{\"name\":\"" << name << "\",\"version\":\"" << version << "\"}";
    }

    void WriteSdCardSources(const std::string& source) const
    {
        std::ofstream(Root() / "media" / "sdcard" / "brelo" / "uris.json")
            << "{\n  \"version\": \"1.4\",\n  \"values\": [\n    \"" << source << "\"\n  ]\n}\n";
    }

    void WriteCatalogue(const fs::path& folder, const std::string& name, const std::string& version) const
    {
        std::ofstream(folder / "repository.json")
            << "[{\"name\":\"" << name << "\",\"file\":\"" << name << ".brelo\",\"version\":\"" << version
            << "\"}]";
    }

    // Waits until the stand-in ping has started and sleeps.
    bool WaitForPing() const
    {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (fs::exists(Root() / "ping.pid"))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static bool DiedBy(const Oru::Testing::ProgramRun& run, int signal)
    {
        return run.status && WIFSIGNALED(*run.status) && WTERMSIG(*run.status) == signal;
    }

    static int ExitCode(const Oru::Testing::ProgramRun& run)
    {
        return run.status && WIFEXITED(*run.status) ? WEXITSTATUS(*run.status) : -1;
    }

private:
    Oru::Testing::PrivateTmp _root{"brelo-program"};
};

TEST_F(BreloProgramTest, AMissingOrUnknownCommandWordGivesTheHelpAnd255)
{
    const std::vector<std::vector<std::string>> commandLines{{}, {"instal"}, {"Install", "x"}, {""}};
    for (const auto& words : commandLines) {
        const auto run = Run(words);
        SCOPED_TRACE(words.empty() ? std::string("(none)") : words.front());
        EXPECT_EQ(ExitCode(run), 255);
        EXPECT_EQ(run.error, "You need to give a command\n");
        EXPECT_THAT(run.output, HasSubstr(Help));
        EXPECT_THAT(run.output, HasSubstr(CommandLine));
    }
}

TEST_F(BreloProgramTest, TheVersionOptionAndAnUndeclaredOption)
{
    const auto version = Run({"-v"});
    EXPECT_EQ(ExitCode(version), 0);
    EXPECT_EQ(version.output, "brelo 1.2.4.261\n");

    const auto bogus = Run({"--bogus", "update"});
    EXPECT_EQ(ExitCode(bogus), 1);
    EXPECT_THAT(bogus.error, HasSubstr("bogus"));
}

// A /tmp that others may write without the sticky bit would let them replace the
// package tool's folder: every run is refused, with the reason on standard error.
TEST_F(BreloProgramTest, ATmpOpenToOthersWithoutTheStickyBitIsRefusedWithItsReason)
{
    chmod(Root().c_str(), 0777);
    const auto run = Run({"--version"});
    EXPECT_EQ(ExitCode(run), 255);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error, "Unable to lock the package tool's folder : /tmp is open to group or others\n");
    EXPECT_THAT(Log(), HasSubstr("Refused lock /tmp/brelo/lock : /tmp is open to group or others"));
}

TEST_F(BreloProgramTest, InstallNeedsExactlyOnePackageAndBothCommandsShowTheirHelp)
{
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"install"}, std::vector<std::string>{"install", "a", "b"}}) {
        const auto run = Run(words);
        EXPECT_EQ(ExitCode(run), 255);
        EXPECT_EQ(run.error, "You need to specify the package to install\n");
        EXPECT_THAT(run.output, HasSubstr(Help));
    }

    const auto install = Run({"install", "--help"});
    EXPECT_EQ(ExitCode(install), 0);
    EXPECT_THAT(install.output, HasSubstr("Installs the specified package"));
    EXPECT_THAT(install.output, HasSubstr("The package to install"));
    EXPECT_THAT(install.output, HasSubstr("--force"));

    const auto update = Run({"update", "--help"});
    EXPECT_EQ(ExitCode(update), 0);
    EXPECT_THAT(update.output, HasSubstr("Download & installs all available packages"));
    EXPECT_THAT(update.output, HasSubstr("-f, --force"));
}

TEST_F(BreloProgramTest, InstallsAPackageFileByPathAndRecordsIt)
{
    MakePackage(Root() / "pkgs" / "app.brelo", "app", "1.3");

    const auto run = Run({"install", "/tmp/pkgs/app.brelo"});
    EXPECT_EQ(ExitCode(run), 0) << run.error;
    EXPECT_EQ(run.output, "Installing /tmp/pkgs/app.brelo\n/tmp/pkgs/app.brelo 1.3 successfully installed\n");
    EXPECT_EQ(Oru::Testing::ReadBytes(Root() / "installed" / "app" / "data.txt"), "app 1.3\n");
    EXPECT_TRUE(fs::exists(Root() / "var-upper" / "brelo" / "app"));
    EXPECT_EQ(Oru::Testing::ReadBytes(Root() / "scripts.trace"), "pre\npost\n");

    const auto version = Run({"version", "app", "-i"});
    EXPECT_EQ(ExitCode(version), 0);
    EXPECT_EQ(version.output, "1.3\n");
    // Nothing on the way reached the workstation.
    EXPECT_FALSE(fs::exists(Root() / "ping.args"));
}

// A link that an earlier package left in the install folder led a later package's
// member outside it.
TEST_F(BreloProgramTest, ALinkLeftByAnEarlierPackageIsNeverFollowed)
{
    fs::create_directories(Root() / "outdir");
    const fs::path stage = Root() / "stage-a";
    fs::create_directories(stage);
    fs::create_directory_symlink("/tmp/outdir", stage / "link");
    Oru::Testing::PackFolder(Root() / "a-data.tar.gz", stage, {"link"});
    MakePackageOf(Root() / "pkgs" / "a.brelo", "a", Root() / "a-data.tar.gz", "app");
    Oru::Testing::MakeArchive(Root() / "b-data.tar.gz", Root() / "stage-b",
                              {{"inside.txt", "b"}, {"link/OUTSIDE-2", "outside"}});
    MakePackageOf(Root() / "pkgs" / "b.brelo", "b", Root() / "b-data.tar.gz", "app");

    const auto first = Run({"install", "/tmp/pkgs/a.brelo"});
    EXPECT_EQ(ExitCode(first), 0) << first.error;
    EXPECT_EQ(fs::read_symlink(Root() / "installed" / "app" / "link"), "/tmp/outdir");

    const auto second = Run({"install", "/tmp/pkgs/b.brelo"});
    EXPECT_EQ(ExitCode(second), 255);
    EXPECT_THAT(second.error, HasSubstr("Refused member link/OUTSIDE-2 of /tmp/brelo/work/data.tar.gz : "
                                        "/tmp/installed/app/link is a link\n"));
    EXPECT_THAT(second.error, HasSubstr("Installation of /tmp/pkgs/b.brelo 1.0 failed\n"));
    EXPECT_FALSE(fs::exists(Root() / "outdir" / "OUTSIDE-2"));
    EXPECT_FALSE(fs::exists(Root() / "installed" / "app" / "inside.txt"));
    EXPECT_FALSE(fs::exists(Root() / "var-upper" / "brelo" / "b"));
}

// A package's data placed device nodes, FIFOs and set-user-ID files as they were.
TEST_F(BreloProgramTest, DeviceNodesAndFifosAreRefusedAndSetIdBitsCleared)
{
    const fs::path stage = Root() / "stage-special";
    fs::create_directories(stage);
    ASSERT_EQ(mknod((stage / "mem").c_str(), S_IFCHR | 0666, makedev(1, 1)), 0);
    ASSERT_EQ(mkfifo((stage / "fifo").c_str(), 0666), 0);
    fs::copy_file("/bin/sh", stage / "rootshell");
    chmod((stage / "rootshell").c_str(), 04755);
    Oru::Testing::PackFolder(Root() / "special.tar.gz", stage, {"mem", "fifo", "rootshell"});
    MakePackageOf(Root() / "pkgs" / "special.brelo", "special", Root() / "special.tar.gz", "special");

    const auto refused = Run({"install", "/tmp/pkgs/special.brelo"});
    EXPECT_EQ(ExitCode(refused), 255);
    EXPECT_THAT(refused.error, testing::ContainsRegex("Refused member (mem|fifo) of /tmp/brelo/work/data.tar.gz : "
                                                      "(a device node|a FIFO)\n"));
    EXPECT_TRUE(fs::is_empty(Root() / "installed" / "special"));
    EXPECT_FALSE(fs::exists(Root() / "var-upper" / "brelo" / "special"));

    fs::remove(stage / "mem");
    fs::remove(stage / "fifo");
    Oru::Testing::PackFolder(Root() / "special.tar.gz", stage, {"rootshell"});
    MakePackageOf(Root() / "pkgs" / "special.brelo", "special", Root() / "special.tar.gz", "special");
    const auto installed = Run({"install", "/tmp/pkgs/special.brelo"});
    EXPECT_EQ(ExitCode(installed), 0) << installed.error;
    struct stat status {};
    ASSERT_EQ(lstat((Root() / "installed" / "special" / "rootshell").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0755u);
}

// An install folder that does not exist: the pre-install script ran, then the data failed.
TEST_F(BreloProgramTest, AMissingInstallFolderIsMade)
{
    Oru::Testing::MakeArchive(Root() / "data.tar.gz", Root() / "stage-data", {{"data.txt", "fresh\n"}});
    MakePackageOf(Root() / "pkgs" / "fresh.brelo", "fresh", Root() / "data.tar.gz", "deep/fresh");
    const auto run = Run({"install", "/tmp/pkgs/fresh.brelo"});
    EXPECT_EQ(ExitCode(run), 0) << run.error;
    EXPECT_EQ(Oru::Testing::ReadBytes(Root() / "installed" / "deep" / "fresh" / "data.txt"), "fresh\n");
    EXPECT_EQ(fs::status(Root() / "installed" / "deep").permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(Oru::Testing::ReadBytes(Root() / "scripts.trace"), "pre\npost\n");
}

TEST_F(BreloProgramTest, AMissingPackageFileAndAnUnsupportedScheme)
{
    const auto missing = Run({"install", "/tmp/pkgs/none.brelo"});
    EXPECT_EQ(ExitCode(missing), 255);
    EXPECT_EQ(missing.output, "Installing /tmp/pkgs/none.brelo\n");
    EXPECT_THAT(missing.error, HasSubstr("Downloading of /tmp/pkgs/none.brelo failed\n"));

    const auto ftp = Run({"install", "ftp://host/pkg.brelo"});
    EXPECT_EQ(ExitCode(ftp), 255);
    EXPECT_THAT(ftp.error, Not(HasSubstr("Downloading of")));
    EXPECT_THAT(Log(), HasSubstr("Unhandled except occurred during initialization sequence"));
    EXPECT_THAT(Log(), HasSubstr("ftp is not supported"));
}

struct SpecialFileCase
{
    const char* name;
    // Where the FIFO stands, under the test's folder (the program's /tmp) or its /media.
    const char* fifo;
    std::vector<std::string> words;
    int status;
    std::vector<std::string> errors;
    const char* output;
};

class BreloSpecialFileTest : public BreloProgramTest, public ::testing::WithParamInterface<SpecialFileCase>
{
};

// A FIFO given as outside input blocked the run for good: it is refused as not a
// regular file, and the run goes on or ends as for a missing file.
TEST_P(BreloSpecialFileTest, AFifoIsRefusedAsNotARegularFile)
{
    const fs::path curl = Root() / "bin" / "curl";
    std::ofstream(curl) << "#!/bin/sh\nexit 7\n";
    fs::permissions(curl, fs::perms::owner_all);
    fs::create_directories(Root() / "media" / "sda1");
    WriteCatalogue(Root() / "media" / "sda1", "app", "1.3");
    if (std::string(GetParam().name) != "SourceList")
        WriteSdCardSources("file:///tmp/source");
    const fs::path fifo = Root() / GetParam().fifo;
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);

    const auto run = Oru::Testing::RunWithPrivateMounts("/bin/sh", ShellWords(GetParam().words), Mounts(),
                                                        std::string(), std::chrono::seconds(10), Environment());
    ASSERT_TRUE(run.status.has_value()) << "still running after 10 s";
    EXPECT_EQ(ExitCode(run), GetParam().status) << run.error;
    for (const std::string& error : GetParam().errors)
        EXPECT_THAT(run.error, HasSubstr(error));
    EXPECT_EQ(run.output, GetParam().output);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_FALSE(fs::exists(Root() / "var-upper" / "brelo" / "app"));
}

INSTANTIATE_TEST_SUITE_P(
    Fifos, BreloSpecialFileTest,
    ::testing::Values(
        SpecialFileCase{"PackageFile",
                        "pkgs/app.brelo",
                        {"install", "/tmp/pkgs/app.brelo"},
                        255,
                        // The folder part of the typed path keeps its slash.
                        {"Fail to download file /tmp/pkgs//app.brelo : not a regular file\n",
                         "Downloading of /tmp/pkgs/app.brelo failed\n"},
                        "Installing /tmp/pkgs/app.brelo\n"},
        SpecialFileCase{"Catalogue",
                        "source/repository.json",
                        {"version", "app", "--available"},
                        255,
                        {"Fail to download file /tmp/source/repository.json : not a regular file\n",
                         "Invalid package app\n"},
                        ""},
        SpecialFileCase{"SourceList",
                        "media/sdcard/brelo/uris.json",
                        {"version", "app", "--available"},
                        0,
                        {"/media/sdcard/brelo/uris.json is not a regular file\n",
                         "Could not use uris file from SD-card: Try the one from memory\n"},
                        "1.3\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BreloProgramTest, UpdatesFromTheSdCardsFileSourceThenFindsEverythingUpToDate)
{
    WriteRecord("app", "1.2");
    WriteSdCardSources("file:///tmp/source");
    WriteCatalogue(Root() / "source", "app", "1.3");
    MakePackage(Root() / "source" / "app.brelo", "app", "1.3");

    const auto first = Run({"update"});
    EXPECT_EQ(ExitCode(first), 0) << first.error;
    EXPECT_EQ(first.output, "Installing app 1.3\napp 1.3 successfully installed\noru-velmos is up-to-date\n");
    EXPECT_EQ(Oru::Testing::ReadBytes(Root() / "installed" / "app" / "data.txt"), "app 1.3\n");
    EXPECT_EQ(Oru::Testing::ReadBytes(Root() / "ping.args"), "oru-workstation -c 1\n");

    const auto second = Run({"update"});
    EXPECT_EQ(ExitCode(second), 0) << second.error;
    EXPECT_EQ(second.output, "app is up-to-date\noru-velmos is up-to-date\n");
}

TEST_F(BreloProgramTest, AFailedPackageFailsTheUpdateAfterVisitingTheRest)
{
    WriteRecord("app", "1.2");
    WriteSdCardSources("file:///tmp/source");
    WriteCatalogue(Root() / "source", "app", "1.3");

    const auto run = Run({"update"});
    EXPECT_EQ(ExitCode(run), 255);
    EXPECT_THAT(run.error, HasSubstr("Installation of app 1.3 failed\n"));
    EXPECT_EQ(run.output, "Installing app 1.3\noru-velmos is up-to-date\n");
}

TEST_F(BreloProgramTest, InstallsByNameOverHttpsWithTheConfiguredAuthority)
{
    fs::create_directories(Root() / "https");
    WriteCatalogue(Root() / "https", "app", "1.3");
    MakePackage(Root() / "https" / "app.brelo", "app", "1.3");
    Oru::Testing::LoopbackHttpsServer server(Root() / "https", Root() / "tls");
    WriteSdCardSources(server.Url());
    const fs::path settings = Root() / "share-upper" / "config" / "brelo-sources.json";
    std::ofstream(settings) << "{\"httpsCaFile\":\"/tmp/tls/ca.pem\"}";
    fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write);

    const auto run = Run({"install", "app"});
    EXPECT_EQ(ExitCode(run), 0) << run.error;
    EXPECT_EQ(run.output, "Installing app 1.3\napp 1.3 successfully installed\n");
    EXPECT_EQ(Oru::Testing::ReadBytes(Root() / "installed" / "app" / "data.txt"), "app 1.3\n");
}

// The built-in source list as compiled in: the workstation over SFTP on both ports
// (a stand-in curl that records its arguments and cannot connect), then the USB
// folders, of which the first holds the catalogue. Nothing leaves the machine.
TEST_F(BreloProgramTest, TheBuiltInSourceListTriesTheWorkstationThenTheUsbFolders)
{
    const fs::path curl = Root() / "bin" / "curl";
    std::ofstream(curl) << "#!/bin/sh\necho \"$@\" >> /tmp/curl.args\nexit 7\n";
    fs::permissions(curl, fs::perms::owner_all);
    const fs::path settings = Root() / "share-upper" / "config" / "brelo-sources.json";
    std::ofstream(settings) << "{\"sftpUser\":\"oru\",\"sftpPassword\":\"s3cret-word\","
                               "\"sftpHostKeySha256\":\"47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU\"}";
    fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(Root() / "media" / "sda1");
    WriteCatalogue(Root() / "media" / "sda1", "app", "1.3");
    fs::remove(Root() / "media" / "sdcard" / "brelo" / "uris.json");

    const auto run = Run({"version", "app", "--available"});
    EXPECT_EQ(ExitCode(run), 0) << run.error;
    EXPECT_EQ(run.output, "1.3\n");
    EXPECT_EQ(run.error, "Package app is not installed\n");
    EXPECT_EQ(Oru::Testing::ReadBytes(Root() / "ping.args"), "oru-workstation -c 1\n");
    const std::string curlArguments = Oru::Testing::ReadBytes(Root() / "curl.args");
    const auto first = curlArguments.find("sftp://oru-workstation:22/oru-pmx-wyn/repository.json");
    const auto second = curlArguments.find("sftp://oru-workstation:2223/oru-pmx-wyn/repository.json");
    EXPECT_NE(first, std::string::npos) << curlArguments;
    EXPECT_NE(second, std::string::npos) << curlArguments;
    EXPECT_LT(first, second);
    EXPECT_THAT(curlArguments, Not(HasSubstr("s3cret-word")));
    // The SD card received the built-in list.
    EXPECT_THAT(Oru::Testing::ReadBytes(Root() / "media" / "sdcard" / "brelo" / "uris.json"),
                HasSubstr("\"file:///media/sda1\""));
    EXPECT_THAT(Log(), Not(HasSubstr("s3cret-word")));

    // The configured password is masked in the logged command line too.
    Run({"version", "s3cret-word", "-i"});
    EXPECT_THAT(Log(), HasSubstr("Command line arguments: " ORU_BRELO_PROGRAM " version ******** -i"));
}

TEST_F(BreloProgramTest, TheLogStartsWithTheBannerAndTheCommandLine)
{
    Run({"version", "nosuch", "--installed"});
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("BRELO starting"));
    EXPECT_THAT(log, HasSubstr("BRELO  version: 1.2.4.261"));
    EXPECT_THAT(log, HasSubstr("Command line arguments: " ORU_BRELO_PROGRAM " version nosuch --installed"));
    EXPECT_LT(log.find("BRELO starting"), log.find("Command line arguments: "));
}

TEST_F(BreloProgramTest, SigtermWhileWaitingForAChildLogsTheTraceAndEndsByTheSignal)
{
    std::ofstream(Root() / "ping.sleep");
    const auto child = Start({"update"});
    ASSERT_TRUE(WaitForPing());
    kill(child.pid, SIGTERM);
    const auto run = Oru::Testing::FinishWithPrivateMounts(child, std::chrono::seconds(20));
    EXPECT_TRUE(DiedBy(run, SIGTERM));
    const std::string log = Log();
    const auto received = log.find("Signal received: SIGTERM \n");
    const auto trace = log.find("Stack trace: ");
    const auto flushed = log.find("Devire : Logs flushed and restarted");
    ASSERT_NE(received, std::string::npos) << log;
    EXPECT_THAT(log.substr(received), HasSubstr("FATAL main - Stack trace: \n"));
    EXPECT_LT(received, trace);
    EXPECT_LT(trace, flushed);
    EXPECT_THAT(log, EndsWith("Devire : Logs flushed and restarted\n"));
}

TEST_F(BreloProgramTest, SigintWithTheDefaultDispositionLogsNoTrace)
{
    std::ofstream(Root() / "ping.sleep");
    const auto child = Start({"update"});
    ASSERT_TRUE(WaitForPing());
    kill(child.pid, SIGINT);
    const auto run = Oru::Testing::FinishWithPrivateMounts(child, std::chrono::seconds(20));
    EXPECT_TRUE(DiedBy(run, SIGINT));
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("Signal received: SIGINT \n"));
    EXPECT_THAT(log, Not(HasSubstr("Stack trace: ")));
}

// The relay thread against the main thread blocked in a child wait, many runs.
class BreloSignalThreadsTest : public BreloProgramTest
{
};

TEST_F(BreloSignalThreadsTest, EverySigtermDuringAChildWaitEndsTheRunWithinTheLimit)
{
    for (int cycle = 0; cycle < 10; ++cycle) {
        SCOPED_TRACE(cycle);
        fs::remove(Root() / "ping.pid");
        fs::remove(Root() / "brelo.log");
        std::ofstream(Root() / "ping.sleep");
        const auto child = Start({"update"});
        ASSERT_TRUE(WaitForPing());
        kill(child.pid, SIGTERM);
        const auto begun = std::chrono::steady_clock::now();
        const auto run = Oru::Testing::FinishWithPrivateMounts(child, std::chrono::seconds(10));
        EXPECT_TRUE(DiedBy(run, SIGTERM));
        // The handler waits for the relay at most about 2.5 s.
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5));
        EXPECT_THAT(Log(), HasSubstr("Stack trace: "));
        TearDown();
    }
}

} // namespace
