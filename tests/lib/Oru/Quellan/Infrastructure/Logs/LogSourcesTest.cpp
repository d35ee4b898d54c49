// The log and crash-dump sources over folder trees in a temporary folder.
#include "Oru/Quellan/Infrastructure/Logs/FileContent.h"
#include "Oru/Quellan/Infrastructure/Logs/LocalDumps.h"
#include "Oru/Quellan/Infrastructure/Logs/LocalLogs.h"
#include "Oru/Wy/Qt/Core/Files/Directory.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectory.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"

#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Oru::Quellan::Infrastructure::ApplicationFiles;
using Oru::Quellan::Infrastructure::ApplicationFilesList;
using Oru::Quellan::Infrastructure::FileContent;
using Oru::Quellan::Infrastructure::LocalDumps;
using Oru::Quellan::Infrastructure::LocalLogs;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// "name: file file" per entry, the files by name in the source's order.
using Entries = std::vector<std::string>;

// Turns entries into text, so that a failed comparison shows names instead of pointers. An entry
// without files becomes its name and a colon with no blank behind, for example pmx-wyn: as the
// last characters.
Entries Describe(const ApplicationFilesList& list)
{
    Entries entries;
    for (const auto& entry : list) {
        std::string text = entry->Source() + ":";
        for (const auto& file : *entry)
            text += " " + file->Name();
        entries.push_back(text);
    }
    return entries;
}

// The names of `folder`'s sub-folders in the order in which the file system lists them.
std::vector<std::string> ListingOrder(const fs::path& folder)
{
    // The log source follows the file system's own order, which differs between machines, so a
    // test asks for that order here instead of assuming one.
    std::vector<std::string> names;
    for (const QString& name :
         QDir(QString::fromStdString(folder.string())).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
        names.push_back(name.toStdString());
    return names;
}

// Builds small trees of logs and dumps, runs one source over them and compares its list as text.
// No command, archive or drive takes part, so a failure here points to the selection of files
// itself.
class LogSourcesTest : public ::testing::Test
{
protected:
    fs::path Logs() const { return _folder.Path() / "ORULogs"; }
    fs::path Crash() const { return _folder.Path() / "crash"; }

    // Creates the missing parents and writes the file's own name as its content, which keeps files
    // distinct and not empty.
    void Make(const fs::path& file)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << file.filename().string();
    }
    // Makes a new source for each call, so a test can change the tree between calls. The list is
    // turned into text inside the callback.
    Entries ExtractLogs()
    {
        LocalLogs logs(_directories.Create(Logs().string()));
        Entries entries;
        int calls = 0;
        logs.Extract([&](const ApplicationFilesList& list) {
            entries = Describe(list);
            ++calls;
        });
        // No event loop has run, so the source has to call back exactly once before Extract
        // returns.
        EXPECT_EQ(1, calls);
        return entries;
    }
    Entries ExtractDumps()
    {
        // The dump folder is passed with a trailing slash, while the expected entry name is plain
        // crash.
        LocalDumps dumps(_directories, Crash().string() + "/");
        Entries entries;
        int calls = 0;
        dumps.Extract([&](const ApplicationFilesList& list) {
            entries = Describe(list);
            ++calls;
        });
        EXPECT_EQ(1, calls);
        return entries;
    }

    // Declared before the factories, which take the loggers, processes and files below by
    // reference.
    Oru::Testing::TemporaryFolder _folder{"quellan-log-sources"};
    Oru::Testing::RecordingLoggerFactory _loggers;
    Oru::Testing::RecordingProcessFactory _processes;
    Oru::Wy::Qt::Core::FileFactory _files;
    Oru::Wy::Qt::Core::DirectoryFactory _directories{_files, _loggers, _processes};
};

// Catches archives taken along, a case-blind or suffix-only extension test, or an entry
// for the log folder itself when it holds nothing.
TEST_F(LogSourcesTest, LogFolderFilesLeaveOutArchivesExactly)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        Entries expected;
    };
    // Names are judged from the first dot on and by exact case: system.tar.gz is left out, but
    // system.1.tar.gz has 1.tar.gz there and stays, as does REPORT.ZIP. When nothing is left, the
    // log folder gets no entry at all.
    const Case cases[] = {
        {"only archives", {"a.tar.gz", "b.zip"}, {}},
        {"kept names", {"REPORT.ZIP", "system.1.tar.gz", "system.tar.gz", "trace.log"},
         {"ORULogs: REPORT.ZIP system.1.tar.gz trace.log"}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        // Removes the files of the previous case. The folder is made again because a missing one
        // is a separate case.
        fs::remove_all(Logs());
        fs::create_directories(Logs());
        for (const auto& file : c.files)
            Make(Logs() / file);
        EXPECT_EQ(c.expected, ExtractLogs()) << c.name;
    }
}

// Catches sub-folders left out, nested folders reported after their siblings' children or
// under their path, or empty sub-folders dropped.
TEST_F(LogSourcesTest, EveryFolderBelowTheLogFolderGetsItsEntry)
{
    Make(Logs() / "pmx-wyn" / "b.log");
    Make(Logs() / "pmx-wyn" / "devire-previous_version.tar.gz");
    Make(Logs() / "pmx-wyn" / "archive" / "old.log");
    Make(Logs() / "system" / "old.tar.gz");
    Make(Logs() / "system" / "deeper" / "pmx-wyn" / "c.log");
    // An entry bears the folder's last name alone, so archive appears without pmx-wyn before it,
    // and it follows its parent directly. A sub-folder whose only file is an archive keeps an
    // empty entry. The two folders called pmx-wyn stay two entries.
    Entries expected;
    for (const auto& name : ListingOrder(Logs())) {
        if (name == "pmx-wyn") {
            expected.push_back("pmx-wyn: b.log");
            expected.push_back("archive: old.log");
        } else {
            expected.push_back("system:");
            expected.push_back("deeper:");
            expected.push_back("pmx-wyn: c.log");
        }
    }
    EXPECT_EQ(expected, ExtractLogs());
}

// Catches a missing log folder that throws or invents an entry.
TEST_F(LogSourcesTest, MissingFoldersGiveEmptyLists)
{
    LocalLogs logs(std::make_shared<Oru::Wy::Qt::Core::Directory>(_files, _loggers, _processes,
                                                                    Logs().string(), false));
    fs::remove_all(Logs());
    // The list starts with one null element, so an empty list afterwards proves that the callback
    // ran and replaced it.
    ApplicationFilesList list{nullptr};
    logs.Extract([&](const ApplicationFilesList& extracted) { list = extracted; });
    EXPECT_THAT(list, IsEmpty());
    // No test step has made the crash folder, so this covers the missing case for dumps as well.
    EXPECT_THAT(ExtractDumps(), IsEmpty());
}

// Catches foreign core files taken along, a case-blind prefix test, or a name other than
// the folder's.
TEST_F(LogSourcesTest, DumpsAreTheSystemsOwnCoreFiles)
{
    // The first three names are to be taken. The others fail on a foreign program, on the capital
    // C, and on the X where the accepted names have a dot after PmxWyn.
    for (const char* name : {"core-brelo.1234", "core-Oru.PmxWyn.Devire.88", "core-manual-Oru.PmxWyn.Devire.1",
                             "core-sshd.7", "Core-brelo.1", "core-Oru.PmxWynX"})
        Make(Crash() / name);
    Entries entries = ExtractDumps();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(0u, entries[0].rfind("crash:", 0)) << entries[0];
    std::vector<std::string> names;
    // Splits the text at blanks, with at on the blank before a name. For crash: a b it goes from 6
    // to 8, which yields a, then finds no further blank and yields b. The file names here contain
    // no blanks.
    for (std::size_t at = entries[0].find(' '); at != std::string::npos;) {
        const std::size_t next = entries[0].find(' ', at + 1);
        names.push_back(entries[0].substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next;
    }
    // The order in which dumps are listed is not fixed, so the names are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("core-Oru.PmxWyn.Devire.88", "core-brelo.1234", "core-manual-Oru.PmxWyn.Devire.1"));
    // With nothing but a foreign dump left, the list must be empty and not hold a crash entry
    // without files.
    fs::remove_all(Crash());
    fs::create_directories(Crash());
    Make(Crash() / "core-sshd.7");
    EXPECT_THAT(ExtractDumps(), IsEmpty());
}

// Catches a link planted among the logs or dumps that brings its target (say, a file of
// secrets) onto the drive.
TEST_F(LogSourcesTest, LinksAreNeverSelected)
{
    Make(_folder.Path() / "secret.json");
    Make(Logs() / "a.log");
    Make(Crash() / "core-brelo.2");
    fs::create_symlink(_folder.Path() / "secret.json", Logs() / "b.log");
    fs::create_directories(Logs() / "pmx-wyn");
    fs::create_symlink(_folder.Path() / "secret.json", Logs() / "pmx-wyn" / "c.log");
    // The link leads to the folder above the logs, so following it would come back to the log
    // folder without end.
    fs::create_directory_symlink(_folder.Path(), Logs() / "linked");
    fs::create_symlink(_folder.Path() / "secret.json", Crash() / "core-brelo.1");
    // The linked folder gets no entry, while pmx-wyn is a true folder and keeps an empty one
    // although its only content was a link.
    EXPECT_THAT(ExtractLogs(), ElementsAre("ORULogs: a.log", "pmx-wyn:"));
    EXPECT_THAT(ExtractDumps(), ElementsAre("crash: core-brelo.2"));
}

// Catches entries compared by path instead of by object, or contents compared loosely.
TEST_F(LogSourcesTest, EntriesCompareTheirFileObjects)
{
    // Two objects for the same path, so the checks below can tell a comparison of objects from a
    // comparison of paths.
    const auto one = _files.Create("/var/log/a.log", false);
    const auto same = _files.Create("/var/log/a.log", false);
    EXPECT_EQ(ApplicationFiles("logs", {one}), ApplicationFiles("logs", {one}));
    EXPECT_NE(ApplicationFiles("logs", {one}), ApplicationFiles("logs", {same}));
    EXPECT_NE(ApplicationFiles("logs", {one}), ApplicationFiles("other", {one}));
    EXPECT_NE(ApplicationFiles("logs", {one}), ApplicationFiles("logs", {one, one}));

    EXPECT_EQ(FileContent(), FileContent("", QByteArray()));
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // In the next check the contents differ only behind that byte, so a comparison that stops
    // there would call them equal.
    EXPECT_EQ(FileContent("a", QByteArray("x\0y", 3)), FileContent("a", QByteArray("x\0y", 3)));
    EXPECT_NE(FileContent("a", QByteArray("x\0y", 3)), FileContent("a", QByteArray("x\0z", 3)));
    EXPECT_NE(FileContent("a", "x"), FileContent("b", "x"));
}

} // namespace
