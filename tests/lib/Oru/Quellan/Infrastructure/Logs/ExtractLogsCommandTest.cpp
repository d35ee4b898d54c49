// The log extraction end to end: log, dump, temporary and media folders in a temporary
// folder, Debian's cp and tar, and the first USB drive over scripted free space.
#include "Oru/Quellan/Infrastructure/Logs/ExtractLogsCommand.h"

#include "Oru/Quellan/Domain/AsyncForLoop.h"
#include "Oru/Quellan/Infrastructure/FileSystem/FirstUsbDrive.h"
#include "Oru/Quellan/Infrastructure/Logs/BaseExceptionStream.h"
#include "Oru/Quellan/Infrastructure/Logs/CompressedLogs.h"
#include "Oru/Quellan/Infrastructure/Logs/ExtractLogsCommandFactory.h"
#include "Oru/Quellan/Infrastructure/Logs/LocalDumps.h"
#include "Oru/Quellan/Infrastructure/Logs/LocalLogs.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectory.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/EventLoop.h"
#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Domain::RequestResult;
using Oru::Quellan::Domain::RequestState;
using Oru::Quellan::Infrastructure::ApplicationFilesCallback;
using Oru::Quellan::Infrastructure::CompressedLogs;
using Oru::Quellan::Infrastructure::ExtractLogsCommand;
using Oru::Quellan::Infrastructure::ExtractLogsCommandFactory;
using Oru::Quellan::Infrastructure::FirstUsbDrive;
using Oru::Quellan::Infrastructure::ICompressedLogs;
using Oru::Quellan::Infrastructure::ILocalDumps;
using Oru::Quellan::Infrastructure::ILocalLogs;
using Oru::Quellan::Infrastructure::LocalDumps;
using Oru::Quellan::Infrastructure::LocalLogs;
using Oru::Testing::Lines;
using Oru::Testing::ReadFile;
using Oru::Testing::RunEventLoopFor;
using Oru::Testing::RunEventLoopUntil;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using Level = oru::logging::ILogger::Level;
namespace fs = std::filesystem;

// The two tests that run without a KEY folder both compare against this text, so the wording is
// pinned in one place.
constexpr char NoDrive[] = "Failed to extract logs, no USB drive plugged in.";

// A missing folder gives an empty list instead of an exception, so callers can ask about the drive
// before PlugKey has made its folder.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    // The directory_iterator constructor throws on a missing path, and the archive test asks for
    // Key() before its first PlugKey.
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so sorting makes comparisons and the use of
    // element 0 repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// The member names of a gzip tar archive, sorted.
std::vector<std::string> Listing(const fs::path& archive)
{
    // If tar cannot run or rejects the archive, its standard output stays empty and the caller's
    // comparison with the expected members fails.
    QProcess tar;
    tar.start("tar", {"tzf", QString::fromStdString(archive.string())});
    tar.waitForFinished();
    auto names = Lines(tar.readAllStandardOutput().toStdString());
    // tar lists members in the order they were packed, which can follow the order of the file
    // system, so the caller's expected list is kept sorted too.
    std::sort(names.begin(), names.end());
    return names;
}

// An archive step that leaves what the test says in place of tar's archive.
class ScriptedArchive : public ICompressedLogs
{
public:
    // None calls back without leaving a file, Empty leaves a file of zero bytes and calls back,
    // Throw leaves Create before the callback, and NoCallback returns with neither a file nor a
    // call.
    enum class Outcome
    {
        None,
        Empty,
        Throw,
        NoCallback
    };

    explicit ScriptedArchive(Outcome outcome) : _outcome(outcome) {}

    // The callback runs inside this call, so the command's next step happens before Create
    // returns, unlike an archive step that waits for a process.
    void Create(const std::string& directory, const std::string& name, const std::function<void()>& callback) override
    {
        // Recorded before the throw, so the test can check the folder for the Throw outcome as
        // well.
        directories.push_back(directory);
        if (_outcome == Outcome::Throw)
            throw std::runtime_error("tar exploded");
        // Directory and name are joined without a separator, so the directory has to end in a
        // slash. The temporary stream creates the file and closes it within this statement.
        if (_outcome == Outcome::Empty)
            std::ofstream(directory + name + ".tar.gz");
        if (_outcome != Outcome::NoCallback)
            callback();
    }

    // One entry per Create call, which lets the test prove that the archive step ran exactly once.
    std::vector<std::string> directories;

private:
    const Outcome _outcome;
};

// A log source that fails before it hands over any list, so the failure reaches the command as an
// exception out of Extract and the callback stays unused.
class ThrowingLogs : public ILocalLogs
{
public:
    void Extract(const ApplicationFilesCallback&) override
    {
        // The macro records this place in the exception, and FailedGatheringIsReported expects
        // this test's folder in the logged line.
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "log folder unreadable");
    }
    std::string ApplicationId() const override { return std::string(); }
};

// Wires the command to working file, directory and process factories over a private folder tree,
// with the drive's free space as the scripted part. A test writes sources, plugs the drive, runs a
// command, and then compares the collected results with what is left on the drive and in the
// temporary folder.
class ExtractLogsCommandTest : public ::testing::Test
{
protected:
    // Creates the folders a run starts from, but not the KEY folder, so a test begins without a
    // drive until it calls PlugKey. create_directories accepts folders that already exist.
    ExtractLogsCommandTest()
    {
        for (const auto& folder : {LogFolder(), Crash(), Temporary(), Media()})
            fs::create_directories(folder);
    }

    fs::path LogFolder() const { return _folder.Path() / "ORULogs"; }
    fs::path Crash() const { return _folder.Path() / "crash"; }
    fs::path Temporary() const { return _folder.Path() / "tmp"; }
    fs::path Media() const { return _folder.Path() / "media"; }
    // This folder below the media folder plays the mounted drive. Its existence is what makes a
    // drive count as plugged in, and its name appears in the message about missing room.
    fs::path Key() const { return Media() / "KEY"; }
    // The archive lies inside a log sub-folder, yet the log source leaves it out there. It reaches
    // the drive by its own path, under previous-version.
    fs::path PreviousVersion() const { return LogFolder() / "pmx-wyn" / "devire-previous_version.tar.gz"; }

    // Makes missing parents first, because ofstream does not create folders. The stream is closed
    // at the end of its statement, so the text is in the file before the command looks at it.
    void Write(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Plugs the drive in and sets what its free-space query answers. It can be repeated, since an
    // existing folder is accepted.
    void PlugKey(std::int64_t free)
    {
        fs::create_directories(Key());
        _free = free;
    }

    // Builds a command without starting it. A null logs pointer selects the fixture's log source
    // over the temporary tree, and the caller decides when to call Execute and how long the
    // command lives.
    std::unique_ptr<ExtractLogsCommand> Command(ICompressedLogs& archive, ILocalLogs* logs = nullptr)
    {
        auto command = std::make_unique<ExtractLogsCommand>(
            logs ? *logs : _logs, _dumps, _directories, _loggers, archive, _files, _drive,
            [this](const RequestResult& result) { _results.push_back(result); }, PreviousVersion().string(),
            Temporary().string() + "/");
        // The connection has no receiver object, so the handler runs directly inside the emission.
        // It captures the raw pointer because ownership moves to the caller on return. The event
        // passes true even when the extraction reports an error, so success has to be read from
        // the result.
        QObject::connect(&command->Event, &Oru::Wy::Core::AsyncEvent::Emitted,
                         [this, raw = command.get()](const Oru::Wy::Core::IAsync* sender, bool passed) {
                             EXPECT_EQ(raw, sender);
                             EXPECT_TRUE(passed);
                             ++_ends;
                         });
        return command;
    }
    // Runs one extraction to its result, and a little longer to catch a second one.
    void Run(ICompressedLogs& archive, ILocalLogs* logs = nullptr)
    {
        // Held until the end of the function, because a command destroyed while copying reports no
        // result.
        const auto command = Command(archive, logs);
        command->Execute();
        // The wait ends as soon as a result arrives. The 20 seconds are an upper limit for the cp
        // and tar processes.
        ASSERT_TRUE(RunEventLoopUntil([&] { return !_results.empty(); }, std::chrono::seconds(20)));
        RunEventLoopFor(std::chrono::milliseconds(50));
        EXPECT_EQ(1u, _results.size());
        EXPECT_EQ(1, _ends);
        // The registry of running loops is static, so an entry left here would also be seen by
        // later tests.
        EXPECT_THAT(Oru::Quellan::Domain::AsyncFor::Running(), IsEmpty());
    }
    // Gets the logger by the name the command logs under. Messages of other components, such as
    // the drive, are not included.
    std::vector<std::string> Errors() { return _loggers.Get("ExtractLogsCommand")->MessagesAt(Level::Error); }

    // Declared first because the initialisers of _logs, _dumps and _drive below build their paths
    // from it. Members are initialised in declaration order and destroyed in reverse, so this one
    // also outlives them.
    Oru::Testing::TemporaryFolder _folder{"quellan-extract"};
    Oru::Testing::RecordingLoggerFactory _loggers;
    // The registry keeps each child until its end, as the launcher's does.
    Oru::Wy::Core::TimerFactory _timers;
    // From here on the members take references to earlier ones: pending tasks need timers,
    // processes need tasks, directories need files and processes. Moving a declaration up would
    // hand out an object that is not built yet.
    Oru::Wy::Core::PendingTaskFactory _taskFactory{_timers, _loggers};
    Oru::Wy::Core::PendingTasks _tasks{_taskFactory, _loggers};
    Oru::Wy::Qt::Core::ProcessFactory _processes{_tasks, _loggers};
    Oru::Wy::Qt::Core::FileFactory _files;
    Oru::Wy::Qt::Core::DirectoryFactory _directories{_files, _loggers, _processes};
    LocalLogs _logs{_directories.Create(LogFolder().string())};
    LocalDumps _dumps{_directories, Crash().string() + "/"};
    CompressedLogs _archive{_files, _directories, _processes, _loggers};
    // Read by the drive's lambda at the moment of the query, so a test can change the free space
    // after _drive has been built.
    std::int64_t _free = 0;
    FirstUsbDrive _drive{_files, _loggers, _processes, Media().string() + "/",
                         [this](const QString&) { return _free; }};
    // Results are appended, not replaced, so a second report shows up as a second element.
    std::vector<RequestResult> _results;
    // Counts the end event apart from the result callback, so a missing or doubled one is noticed
    // even when the other is right.
    int _ends = 0;
};

// Catches an extraction that starts without a drive, reports late or twice, or leaves a
// folder in the temporary folder.
TEST_F(ExtractLogsCommandTest, WithoutADriveReportsAtOnce)
{
    Write(LogFolder() / "a.log", "a");
    const auto command = Command(_archive);
    // No event loop runs between Execute and the checks below, so the result and the end event
    // have to come from inside this call.
    command->Execute();
    ASSERT_EQ(1u, _results.size());
    EXPECT_EQ(RequestState::Error, _results[0].State());
    EXPECT_EQ(NoDrive, _results[0].Message());
    EXPECT_EQ(1, _ends);
    // Now the loop gets its turn, so that a queued second result would become visible.
    RunEventLoopFor(std::chrono::milliseconds(50));
    EXPECT_EQ(1u, _results.size());
    EXPECT_THAT(Entries(Temporary()), IsEmpty());
    // With no drive found, nothing follows the colon and the blank.
    EXPECT_THAT(_loggers.Get("ExtractLogsCommand")->MessagesAt(Level::Warning), ElementsAre("First usb drive: "));
}

// Catches sources missing from the archive or under other names, the previous version or
// the dumps left out, a second file on the drive, or leftovers in the temporary folder.
TEST_F(ExtractLogsCommandTest, ArchiveOnTheDriveHoldsEverySource)
{
    Write(LogFolder() / "a.log", "a");
    Write(LogFolder() / "pmx-wyn" / "b.log", "b");
    // The first dump carries a name the dump source accepts and the second does not, so the
    // expected listing holds core-brelo.12 but no core-sshd.3.
    Write(Crash() / "core-brelo.12", "core");
    Write(Crash() / "core-sshd.3", "other");
    // Both passes share one fixture, so results, counter and drive are reset by hand at the top of
    // each pass.
    for (const bool withPrevious : {true, false}) {
        _results.clear();
        _ends = 0;
        if (withPrevious)
            Write(PreviousVersion(), "previous");
        else
            fs::remove(PreviousVersion());
        // Without this the archive of the first pass would be counted together with that of the
        // second. On the first pass the folder does not exist yet and the list is empty.
        for (const auto& name : Entries(Key()))
            fs::remove(Key() / name);
        // 1 << 30 is 1073741824, far more than these few small files need, so the room check
        // passes.
        PlugKey(1 << 30);
        Run(_archive);
        ASSERT_EQ(1u, _results.size());
        EXPECT_EQ(RequestState::Success, _results[0].State());
        EXPECT_EQ("", _results[0].Message());
        const auto onDrive = Entries(Key());
        ASSERT_EQ(1u, onDrive.size());
        std::smatch match;
        // The name must have the form day-month-year-hour-minute-second plus .tar.gz. The pattern
        // checks the digits' shape and not the calendar: a day of 39 would match.
        ASSERT_TRUE(std::regex_match(onDrive[0], match,
                                     std::regex(R"(([0-3][0-9]-[01][0-9]-20[0-9]{2}-[0-2][0-9]-[0-5][0-9]-[0-5][0-9])\.tar\.gz)")))
            << onDrive[0];
        // The captured part lacks the extension and is also the name of the folder at the top of
        // the archive.
        const std::string stamp = match[1];
        // Written in byte order to match the sorted listing: capitals before small letters, then
        // pmx-wyn before previous-version. The log sub-folder sits beside ORULogs and not below
        // it, and previous-version is there even when it holds nothing.
        std::vector<std::string> expected{stamp + "/",
                                          stamp + "/ORULogs/",
                                          stamp + "/ORULogs/a.log",
                                          stamp + "/crash/",
                                          stamp + "/crash/core-brelo.12",
                                          stamp + "/pmx-wyn/",
                                          stamp + "/pmx-wyn/b.log",
                                          stamp + "/previous-version/"};
        // Appending keeps the list sorted, because this path extends the last one.
        if (withPrevious)
            expected.push_back(stamp + "/previous-version/devire-previous_version.tar.gz");
        EXPECT_EQ(expected, Listing(Key() / onDrive[0])) << withPrevious;
        EXPECT_THAT(Entries(Temporary()), IsEmpty());
        // The working folder belongs to the whole process, so it must not stay inside the private
        // folder that was just removed. canonical resolves links, so that both sides name the
        // folder in the same way.
        EXPECT_EQ(fs::canonical(Temporary()), fs::current_path());
        EXPECT_TRUE(fs::exists(PreviousVersion()) == withPrevious) << "sources are left alone";
        EXPECT_TRUE(fs::exists(LogFolder() / "a.log"));
    }
}

// Catches a planted link that brings its target (a file of secrets) onto the drive.
TEST_F(ExtractLogsCommandTest, PlantedLinksBringNothingAlong)
{
    Write(_folder.Path() / "secret.json", "password");
    Write(LogFolder() / "a.log", "a");
    fs::create_symlink(_folder.Path() / "secret.json", LogFolder() / "x.log");
    // create_symlink does not make parents, so this folder has to exist before the next two links
    // into it.
    fs::create_directories(LogFolder() / "pmx-wyn");
    fs::create_symlink(_folder.Path() / "secret.json", LogFolder() / "pmx-wyn" / "y.log");
    fs::create_symlink(_folder.Path() / "secret.json", PreviousVersion());
    fs::create_symlink(_folder.Path() / "secret.json", Crash() / "core-brelo.1");
    // This link points to an ancestor of the log folder. A copy that followed it would take in the
    // secret and meet the same link again further down.
    fs::create_directory_symlink(_folder.Path(), LogFolder() / "everything");
    PlugKey(1 << 30);
    Run(_archive);
    ASSERT_EQ(1u, _results.size());
    EXPECT_EQ(RequestState::Success, _results[0].State());
    const auto onDrive = Entries(Key());
    ASSERT_EQ(1u, onDrive.size());
    const auto listing = Listing(Key() / onDrive[0]);
    // The names show that links among the logs and dumps were not taken. The link in place of the
    // previous version carries none of these fragments, so the content check below has to cover
    // it.
    for (const auto& name : listing) {
        EXPECT_EQ(std::string::npos, name.find("x.log")) << name;
        EXPECT_EQ(std::string::npos, name.find("y.log")) << name;
        EXPECT_EQ(std::string::npos, name.find("core-brelo")) << name;
        EXPECT_EQ(std::string::npos, name.find("everything")) << name;
        EXPECT_EQ(std::string::npos, name.find("secret")) << name;
    }
    // A link that stands where the previous version's archive should be arrives, if at
    // all, as a link: no member holds the secret's bytes.
    QProcess tar;
    // The O option sends the members' contents to standard output instead of creating files, so
    // one search covers the bytes of the whole archive.
    tar.start("tar", {"xzOf", QString::fromStdString((Key() / onDrive[0]).string())});
    tar.waitForFinished();
    EXPECT_EQ(std::string::npos, tar.readAllStandardOutput().toStdString().find("password"));
}

// Catches an archive written onto a drive without room, a cut archive left there, or the
// archive left in the temporary folder.
TEST_F(ExtractLogsCommandTest, DriveWithoutRoomReportsTheRoomCheck)
{
    // 4096 equal bytes pack down to very little, but a gzip file is still larger than the single
    // unit of free space below.
    Write(LogFolder() / "a.log", std::string(4096, 'a'));
    PlugKey(1);
    Run(_archive);
    ASSERT_EQ(1u, _results.size());
    EXPECT_EQ(RequestState::Error, _results[0].State());
    // The 1 is the scripted free space. The comparison stops at the less-than sign because the
    // archive's size after it can vary.
    EXPECT_THAT(_results[0].Message(), StartsWith("Not enough space on usb drive KEY 1<"));
    EXPECT_THAT(Entries(Key()), IsEmpty());
    EXPECT_THAT(Entries(Temporary()), IsEmpty());
    ASSERT_EQ(1u, Errors().size());
    // The exception's message, file:line and function.
    EXPECT_THAT(Errors()[0], StartsWith(_results[0].Message() + " src/lib/Oru/Quellan/Infrastructure/FileSystem/FirstUsbDrive.cpp:"));
    // Together with the check above this pins file and function but leaves the number between them
    // open, so moving lines in that source does not break the test.
    EXPECT_NE(std::string::npos, Errors()[0].find(" in void Oru::Quellan::Infrastructure::FirstUsbDrive::CheckAvailable"));
}

// Catches a missing, empty or failed archive reported as success, a failure that leaves
// the Qt loop, or leftovers in the temporary folder.
TEST_F(ExtractLogsCommandTest, ArchiveFailuresAreReported)
{
    struct Case
    {
        ScriptedArchive::Outcome outcome;
        std::string message;
    };
    // An absent file gives the same message whether or not the callback came, so the command must
    // not wait for the callback for ever. An empty file counts as a full device, and the text of a
    // thrown exception is passed on unchanged.
    const Case cases[] = {
        {ScriptedArchive::Outcome::None, "Failed to create logs archive"},
        {ScriptedArchive::Outcome::Empty, "No space left on device, please reboot your remote..."},
        {ScriptedArchive::Outcome::Throw, "tar exploded"},
        {ScriptedArchive::Outcome::NoCallback, "Failed to create logs archive"},
    };
    Write(LogFolder() / "a.log", "a");
    PlugKey(1 << 30);
    for (const auto& c : cases) {
        _results.clear();
        _ends = 0;
        // A new object per pass, so its list of directories starts empty.
        ScriptedArchive archive(c.outcome);
        Run(archive);
        ASSERT_EQ(1u, _results.size()) << c.message;
        EXPECT_EQ(RequestState::Error, _results[0].State()) << c.message;
        EXPECT_EQ(c.message, _results[0].Message());
        ASSERT_EQ(1u, archive.directories.size());
        // Packed inside a private folder of the temporary folder, which is gone now.
        EXPECT_EQ(Temporary().string() + "/", fs::path(archive.directories[0]).parent_path().parent_path().string() + "/");
        EXPECT_THAT(Entries(Temporary()), IsEmpty()) << c.message;
        EXPECT_THAT(Entries(Key()), IsEmpty()) << c.message;
    }
    // Of the four cases only the exception is logged as an error. It is a plain runtime_error
    // without source information, so no location follows its text.
    EXPECT_THAT(Errors(), ElementsAre("tar exploded"));
}

// Catches a failure of the sources that escapes the command or reports nothing.
TEST_F(ExtractLogsCommandTest, FailedGatheringIsReported)
{
    PlugKey(1 << 30);
    ThrowingLogs logs;
    // The archive step is the working one, so the failure can come from the log source alone.
    Run(_archive, &logs);
    ASSERT_EQ(1u, _results.size());
    EXPECT_EQ(RequestState::Error, _results[0].State());
    EXPECT_EQ("log folder unreadable", _results[0].Message());
    EXPECT_THAT(Entries(Temporary()), IsEmpty());
    ASSERT_EQ(1u, Errors().size());
    // The result holds the bare message, while the log line adds the place of the throw.
    EXPECT_THAT(Errors()[0], StartsWith("log folder unreadable tests/lib/Oru/Quellan/Infrastructure/Logs/"));
}

// Catches copies that call back into a command already destroyed, or a loop that then
// stays registered for ever.
TEST_F(ExtractLogsCommandTest, CommandDestroyedWhileCopyingIsLeftAlone)
{
    Write(LogFolder() / "a.log", "a");
    Write(Crash() / "core-brelo.12", "core");
    PlugKey(1 << 30);
    // The unique_ptr is a temporary and dies at the end of this statement, right after Execute has
    // started the copies and before the event loop has run.
    Command(_archive)->Execute();
    // The loop must still finish and leave the registry although its command is gone.
    ASSERT_TRUE(RunEventLoopUntil([] { return Oru::Quellan::Domain::AsyncFor::Running().isEmpty(); }));
    EXPECT_THAT(_results, IsEmpty());
    EXPECT_THAT(Entries(Key()), IsEmpty());
}

// Catches a factory that hands out one command twice or drops the callback.
TEST_F(ExtractLogsCommandTest, FactoryMakesANewCommandEachTime)
{
    ExtractLogsCommandFactory factory(_logs, _dumps, _directories, _loggers, _archive, _files, _drive,
                                      PreviousVersion().string(), Temporary().string() + "/");
    std::vector<RequestResult> results;
    // Both callbacks fill the same vector, so the single result below shows that executing one
    // command does not start the other.
    const auto first = factory.Create([&](const RequestResult& result) { results.push_back(result); });
    const auto second = factory.Create([&](const RequestResult& result) { results.push_back(result); });
    // Both commands are alive here, so different addresses really mean different objects.
    EXPECT_NE(first, second);
    // Without a drive the command reports inside Execute, so no event loop is needed.
    first->Execute();
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(NoDrive, results[0].Message());
}

// Catches a location written when the exception has none, or a function part without text.
TEST(BaseExceptionStreamTest, WritesMessageLocationAndFunction)
{
    using Oru::Quellan::Infrastructure::operator<<;
    struct Case
    {
        // The values come in the order function, file, line, as the first case shows: f, a and 7
        // become a:7 in f.
        Oru::Wy::Core::SourceInfo source;
        std::string expected;
    };
    // The file decides whether a location is written: without one the line number 7 is dropped and
    // the blank after the message remains. A null function leaves out just the last part, giving m
    // a:9.
    const Case cases[] = {
        {{"f", "a", 7}, "m a:7 in f"},
        {{"", nullptr, 7}, "m "},
        {{nullptr, nullptr, 0}, "m "},
        {{nullptr, "a", 9}, "m a:9"},
    };
    for (const auto& c : cases) {
        std::ostringstream stream;
        stream << Oru::Wy::Core::BaseException(c.source, "m");
        EXPECT_EQ(c.expected, stream.str());
        // Streaming a null character pointer sets the stream's bad bit, so this catches a null
        // that was passed on even when the text looks right.
        EXPECT_TRUE(stream.good());
    }
}

} // namespace
