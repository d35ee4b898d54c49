// The version command through the command base and the real parser, repository, records and source list.
#include "Oru/Brelo/Infra/Commands/CommandLineParser.h"
#include "Oru/Brelo/Infra/Commands/InitializableBuilderFactory.h"
#include "Oru/Brelo/Infra/Commands/VersionCommand.h"
#include "Oru/Brelo/Infra/DownloadMethods/DownloadMethodFactory.h"
#include "Oru/Brelo/Infra/DownloadMethods/DownloadMethods.h"
#include "Oru/Brelo/Infra/Initialization/ClearPackageRepositoryInitialization.h"
#include "Oru/Brelo/Infra/Initialization/DetectInstalledPackageRepositoryInitialization.h"
#include "Oru/Brelo/Infra/Initialization/SyncPackageRepositoryInitialization.h"
#include "Oru/Brelo/Infra/Initialization/UrisFileInitialization.h"
#include "Oru/Brelo/Infra/Initialization/WorkstationConnection.h"
#include "Oru/Brelo/Infra/Packages/DownloadDirectory.h"
#include "Oru/Brelo/Infra/Packages/InstalledPackagesMetadata.h"
#include "Oru/Brelo/Infra/Packages/Package.h"
#include "Oru/Brelo/Infra/Packages/PackageRepository.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObjectsFactory.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/TextFileFactory.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBuilderFactory.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializationSequence.h"

#include "support/ChildProcess.h"
#include "support/FakeBreloFile.h"
#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

namespace {

class VersionCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _oldOutput = std::cout.rdbuf(output.rdbuf());
        _oldError = std::cerr.rdbuf(error.rdbuf());
        // An ofstream does not create missing folders, so they must exist before the files are
        // written.
        fs::create_directories(Records());
        fs::create_directories(Usb());
        // The temporary stream closes at the end of the statement, so the record is completely on
        // disk before a command reads it.
        std::ofstream(Records() / "foo") << "{\"name\":\"foo\",\"version\":\"1.2.3.4\"}";
        std::ofstream(Usb() / "repository.json")
            << "[{\"name\":\"foo\",\"file\":\"foo.brelo\",\"version\":\"1.2.3.5\"},"
               "{\"name\":\"bar\",\"file\":\"bar.brelo\",\"version\":\"2.0.0.1\"}]";
        fs::create_directories(SdCard().parent_path());
        // This entry is the only link from the command to the catalogue. Without it, bar and the
        // newer foo cannot be found.
        std::ofstream(SdCard()) << "{\"version\":\"9.0\",\"values\":[\"file://" << Usb().string() << "\"]}";
    }
    void TearDown() override
    {
        // Must happen before the fixture's string streams are destroyed, or the global streams
        // would keep pointing to their buffers.
        std::cout.rdbuf(_oldOutput);
        std::cerr.rdbuf(_oldError);
    }

    fs::path Records() const { return folder.Path() / "var-brelo"; }
    fs::path Usb() const { return folder.Path() / "usb"; }
    // Names the file itself, which is why SetUp creates its parent path.
    fs::path SdCard() const { return folder.Path() / "sdcard" / "brelo" / "uris.json"; }

    // Runs "version" with `words` after it; the result of Terminated, or -1 when none came.
    int Run(const QStringList& words)
    {
        Oru::Brelo::CommandLineParser parser;
        parser.AddPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run"));
        const QStringList arguments = QStringList{QStringLiteral("brelo"), QStringLiteral("version")} + words;
        // The result is ignored on purpose: options such as -i are not declared on this parser
        // yet, so this parse fails, but it keeps the positional words. Execute gets the same
        // arguments again.
        parser.Parse(arguments);
        Oru::Brelo::VersionCommand command(builders, repository, loggers);
        // Starts outside 0 and 1, the two values a bool converts to, so a missing Terminated
        // cannot pass for a result.
        int result = -1;
        QObject::connect(&command, &Oru::Brelo::ICommand::Terminated, [&result](bool passed) { result = passed; });
        command.Execute(parser, arguments);
        return result;
    }
    // Looks for the text as a part of any message of any logger, for failures that leave no trace
    // on the output streams.
    bool Logged(const std::string& text)
    {
        for (const auto& name : loggers.Names()) {
            for (const auto& message : loggers.Get(name)->Messages()) {
                if (message.find(text) != std::string::npos)
                    return true;
            }
        }
        return false;
    }

    // Comes first because the initialisers below already use the folder's path, directly or
    // through Records() and SdCard().
    Oru::Testing::TemporaryFolder folder{"oru-version"};
    std::ostringstream output;
    std::ostringstream error;
    Oru::Testing::RecordingLoggerFactory loggers;
    Oru::Testing::RecordingProcessFactory processes;
    Oru::Wy::Qt::Core::FileFactory files;
    Oru::Wy::Qt::Core::TextFileFactory textFiles;
    Oru::Wy::Qt::Core::DirectoryFactory directories{files, loggers, processes};
    Oru::Wy::Core::JsonObjectsFactory objects;
    Oru::Brelo::DownloadDirectory downloads{directories, loggers, (folder.Path() / "brelo" / "download").string()};
    Oru::Brelo::DownloadMethodFactory methodFactory{processes, files, loggers, downloads, {}};
    std::shared_ptr<Oru::Brelo::DownloadMethods> methods =
        std::make_shared<Oru::Brelo::DownloadMethods>(loggers, methodFactory);
    Oru::Testing::FakeBreloFileFactory breloFiles;
    Oru::Brelo::PackageFactory packages{methods, breloFiles, downloads, loggers};
    // Built before SetUp writes the records, so they are read only when the detection step runs,
    // not on construction.
    Oru::Brelo::InstalledPackagesMetadata records{loggers, objects, textFiles, directories, Records().string(),
                                                  (folder.Path() / "os-version.txt").string()};
    Oru::Brelo::PackageRepository repository{*methods, downloads, breloFiles, packages, records,
                                             objects,  textFiles, loggers};
    Oru::Wy::Qt::Core::InitializableBuilderFactory libraryBuilders{loggers};
    // Clearing has to come before detection, or it would throw away the installed packages just
    // found.
    std::shared_ptr<Oru::Wy::Qt::Core::InitializationSequence> offline =
        std::make_shared<Oru::Wy::Qt::Core::InitializationSequence>(
            Oru::Hsk::List<std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>>{
                std::make_shared<Oru::Brelo::ClearPackageRepositoryInitialization>(repository),
                std::make_shared<Oru::Brelo::DetectInstalledPackageRepositoryInitialization>(repository)},
            loggers);
    // The source list must be read before the synchronisation that uses it. The offline steps are
    // not repeated here: a command that needs available versions runs them first, as the order in
    // the log shows.
    std::shared_ptr<Oru::Wy::Qt::Core::InitializationSequence> online =
        std::make_shared<Oru::Wy::Qt::Core::InitializationSequence>(
            Oru::Hsk::List<std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>>{
                std::make_shared<Oru::Brelo::WorkstationConnection>(processes, loggers, QStringLiteral("workstation")),
                std::make_shared<Oru::Brelo::UrisFileInitialization>(*methods, textFiles, objects, directories, loggers,
                                                                     SdCard().string()),
                std::make_shared<Oru::Brelo::SyncPackageRepositoryInitialization>(repository)},
            loggers);
    // Both sequences have the same type, so swapping them would compile and give -i the online
    // steps.
    Oru::Brelo::InitializableBuilderFactory builders{libraryBuilders, offline, online};

private:
    std::streambuf* _oldOutput = nullptr;
    std::streambuf* _oldError = nullptr;
};

// Anything beyond the version line, or the package sources reached for the installed version.
TEST_F(VersionCommandTest, InstalledVersionReachesNoSource)
{
    // With the source list gone, a command that went online would have no catalogue to use, and
    // the check at the end shows that none was written in its place.
    fs::remove(SdCard());
    for (const auto& option : {"--installed", "-i"}) {
        output.str("");
        EXPECT_EQ(Run({"foo", option}), 1);
        EXPECT_EQ(output.str(), "1.2.3.4\n");
    }
    EXPECT_EQ(error.str(), "");
    // The first process made is the one used to reach the workstation. Nothing executed means that
    // the connection step did not run.
    EXPECT_THAT(processes.created.at(0).process->executed, IsEmpty());
    EXPECT_FALSE(fs::exists(folder.Path() / "brelo" / "download" / "repository.json"));
    EXPECT_FALSE(fs::exists(SdCard()));
}

// The online steps skipped or out of order, or the available version of another package printed.
TEST_F(VersionCommandTest, AvailableVersionRunsTheOnlineSteps)
{
    // Makes the ping fail. An unreachable workstation must not stop the sequence, since the
    // sources may lie elsewhere, as the usb folder does here.
    processes.created.at(0).process->onExecute = [](const QString&, const QStringList&) { return 1; };
    EXPECT_EQ(Run({"foo", "--available"}), 1);
    EXPECT_EQ(output.str(), "1.2.3.5\n");
    EXPECT_EQ(error.str(), "");
    // Every sequence logs under one logger, so its lines keep the order of the steps.
    std::string steps;
    // Joins the messages into one string so that the order of two steps becomes a comparison of
    // two positions.
    for (const auto& line : loggers.Get("InitializationSequence")->Messages())
        steps += line + "|";
    const auto at = [&steps](const std::string& name) { return steps.find(name + " step succeeded"); };
    // A step that is missing gives npos, the largest position. Only the last step needs its own
    // check: any earlier one that is missing stands on the left of a comparison below, where npos
    // is never less.
    ASSERT_NE(at("SyncPackageRepositoryInitialization"), std::string::npos) << steps;
    EXPECT_LT(at("ClearPackageRepositoryInitialization"), at("DetectInstalledPackageRepositoryInitialization"));
    EXPECT_LT(at("DetectInstalledPackageRepositoryInitialization"), at("WorkstationConnection"));
    EXPECT_LT(at("WorkstationConnection"), at("UrisFileInitialization"));
    EXPECT_LT(at("UrisFileInitialization"), at("SyncPackageRepositoryInitialization"));
    EXPECT_THAT(loggers.Get("WorkstationConnection")->Messages(),
                ElementsAre("Ping workstation...", "Workstation unreachable"));
}

// One run in process: `words` follow the command word, and `result` is 1 for passed and 0 for
// failed.
struct OutcomeCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    QStringList words;
    int result;
    const char* output;
    const char* error;
};

// The fixture is a Test already, so only the parameter interface is added. Deriving from
// TestWithParam would bring in a second Test base.
class VersionOutcomeTest : public VersionCommandTest, public ::testing::WithParamInterface<OutcomeCase>
{
};

// A failure that prints a version, a success without one, or the wrong message.
TEST_P(VersionOutcomeTest, OutputAndResult)
{
    std::ofstream(Records() / "gone") << "{\"name\":\"gone\",\"version\":\"0.0.0.0\"}";
    std::ofstream(Records() / "local") << "{\"name\":\"local\",\"version\":\"3.0.0.0\"}";
    EXPECT_EQ(Run(GetParam().words), GetParam().result);
    EXPECT_EQ(output.str(), GetParam().output);
    EXPECT_EQ(error.str(), GetParam().error);
    // An empty name fails without a word on either stream, so the log is the only place where the
    // reason shows.
    if (GetParam().words.at(0).isEmpty()) {
        EXPECT_TRUE(Logged("PreCondition !_packageName.isEmpty()"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, VersionOutcomeTest,
    ::testing::Values(
        OutcomeCase{"AvailableNotInstalled", {"bar", "-a"}, 1, "2.0.0.1\n", "Package bar is not installed\n"},
        OutcomeCase{"InstalledNotInstalled", {"gone", "-i"}, 0, "", "Package gone is not installed\n"},
        OutcomeCase{"InstalledNotAvailable", {"local", "-a"}, 0, "", "Package local is not available\n"},
        OutcomeCase{"NeitherInstalledNorAvailable", {"gone", "-a"}, 0, "",
                    "Package gone is not installed\nPackage gone is not available\n"},
        OutcomeCase{"Unknown", {"nosuch", "-i"}, 0, "", "Invalid package nosuch\n"},
        OutcomeCase{"CatalogueOnlyWithInstalled", {"bar", "-i"}, 0, "", "Invalid package bar\n"},
        OutcomeCase{"EmptyName", {"", "-i"}, 0, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A program that did not start or was ended by a signal gives -1000. Exit statuses run from 0 to
// 255, so no expected one can match it.
int ExitStatus(const Oru::Testing::ProgramRun& run)
{
    return run.status && WIFEXITED(*run.status) ? WEXITSTATUS(*run.status) : -1000;
}

// `arguments` leaves out the command word and `error` the final newline. The test adds both.
struct RefusalCase
{
    const char* name;
    std::vector<std::string> arguments;
    const char* error;
};

// Needs none of the fixture's files or streams, since the command runs in a process of its own and
// is refused before it does any work.
class VersionRefusalTest : public ::testing::TestWithParam<RefusalCase>
{
};

// A command line that runs anyway, or is refused without the help or with another message.
TEST_P(VersionRefusalTest, RefusedCommandLineShowsTheHelp)
{
    std::vector<std::string> arguments{"version"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const auto run = Oru::Testing::RunProgram(ORU_BRELO_COMMAND_PROBE, arguments);
    // A refusal by the command itself ends with 255, whereas an option that the parser does not
    // know ends with 1.
    EXPECT_EQ(ExitStatus(run), 255);
    // Compares the whole error stream, so the help must go to standard output and nothing may
    // follow the message.
    EXPECT_EQ(run.error, std::string(GetParam().error) + "\n");
    EXPECT_THAT(run.output, HasSubstr("Print version of installed package"));
}

// Exactly one of the two options is required, so giving both is refused with the same message as
// giving none. Likewise two names are refused like a missing one, rather than the second being
// ignored.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, VersionRefusalTest,
    ::testing::Values(RefusalCase{"NoOption", {"foo"}, "You need to specify --installed or --available option"},
                      RefusalCase{"BothOptions", {"foo", "-i", "-a"},
                                  "You need to specify --installed or --available option"},
                      RefusalCase{"NoName", {"-i"}, "You need to specify the package to query the version"},
                      RefusalCase{"TwoNames", {"foo", "bar", "-i"},
                                  "You need to specify the package to query the version"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
