// Installed-package records on a temporary folder with the real factories: reading, skipping, the OS record, Add.
#include "Oru/Brelo/Infra/Packages/InstalledPackagesMetadata.h"
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedObject.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObjectsFactory.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/TextFileFactory.h"

#include "support/ExceptionText.h"
#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using Oru::Brelo::InstalledPackagesMetadata;
using Oru::Testing::ReadFile;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Testing::RecordingProcessFactory;
using Oru::Testing::TemporaryFolder;
using Oru::Testing::WhatOf;
using Oru::Wy::Core::BaseException;
using Oru::Wy::Core::ISerializedObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Level = oru::logging::ILogger::Level;
namespace fs = std::filesystem;

namespace {

// Exercises InstalledPackagesMetadata on a real temporary folder with the production JSON, text
// file and directory factories, while loggers and processes are recorders. Tests put record files
// and the version file in place, build the object through Make, and then compare what Items
// returns, what was logged and what is left on disk. The fixture also redirects std::cerr into a
// buffer while a test runs, so printed errors can be compared with logged ones. Records and the
// version file are separate paths under the same folder, which is why either can be absent on its
// own.
void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class InstalledPackagesMetadataTest : public ::testing::Test
{
protected:
    // The previous buffer is kept because TearDown must put it back before the fixture's members
    // are destroyed; otherwise std::cerr would keep pointing at a dead stream buffer.
    void SetUp() override { _oldError = std::cerr.rdbuf(error.rdbuf()); }
    void TearDown() override { std::cerr.rdbuf(_oldError); }

    fs::path Records() const { return folder.Path() / "var-brelo"; }
    fs::path VersionFile() const { return folder.Path() / "os-version.txt"; }

    // Every call builds a new object over the same two paths, so a test can rewrite the files
    // between calls and read them afresh.
    InstalledPackagesMetadata Make()
    {
        return InstalledPackagesMetadata(loggers, objects, textFiles, directories, Records().string(),
                                         VersionFile().string());
    }

    std::vector<std::string> Names(const Oru::Hsk::List<std::shared_ptr<ISerializedObject>>& items)
    {
        std::vector<std::string> names;
        for (const auto& item : items)
            names.push_back(item->GetStringProperty("name"));
        return names;
    }

    // The logger is found by its exact name, which has a capital D in "MetaData", unlike the class
    // name.
    std::shared_ptr<Oru::Testing::RecordingLogger> Log() { return loggers.Get("InstalledPackagesMetaData"); }

    TemporaryFolder folder{"oru-installed"};
    std::ostringstream error;
    RecordingLoggerFactory loggers;
    Oru::Wy::Core::JsonObjectsFactory objects;
    Oru::Wy::Qt::Core::TextFileFactory textFiles;
    Oru::Wy::Qt::Core::FileFactory files;
    RecordingProcessFactory processes;
    // Must stay below files, loggers and processes: members are initialised in declaration order,
    // and this one is constructed from those three.
    Oru::Wy::Qt::Core::DirectoryFactory directories{files, loggers, processes};

private:
    std::streambuf* _oldError = nullptr;
};

// A store that is not created, or an OS record with other keys or a version with its line feed.
TEST_F(InstalledPackagesMetadataTest, EmptyStoreGivesOnlyTheOperatingSystem)
{
    WriteText(VersionFile(), "3.1.0.7\n");
    const auto metadata = Make();
    // Checked before Items is called, so construction alone has to create the folder.
    EXPECT_TRUE(fs::is_directory(Records()));
    const auto items = metadata.Items();
    // An assertion rather than an expectation, because the following lines index element 0.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetStringProperty("name"), "oru-velmos");
    EXPECT_EQ(items[0]->GetStringProperty("install_dir"), "/media/os-update");
    EXPECT_EQ(items[0]->GetStringProperty("version"), "3.1.0.7");
    // The object writes its keys in name order.
    EXPECT_EQ(items[0]->ToString(), "{\"install_dir\":\"/media/os-update\",\"name\":\"oru-velmos\",\"version\":\"3.1.0.7\"}\n");
    EXPECT_THAT(loggers.Names(), ElementsAre("InstalledPackagesMetaData", "Directory"));
}

// A carriage return removed with the line feed.
TEST_F(InstalledPackagesMetadataTest, OnlyLineFeedsAreRemovedFromTheVersion)
{
    // Holds an inner and a final line feed. Both go and the carriage return stays, so
    // "3.1\r\n.0\n" becomes "3.1\r.0"; trimming only the end would not give this.
    WriteText(VersionFile(), "3.1\r\n.0\n");
    EXPECT_EQ(Make().Items()[0]->GetStringProperty("version"), "3.1\r.0");
    // An existing but empty file gives an empty version, unlike a missing file, which gives
    // 0.0.0.0.
    WriteText(VersionFile(), "");
    EXPECT_EQ(Make().Items()[0]->GetStringProperty("version"), "");
}

// A missing version file that fails the listing or logs above Debug.
TEST_F(InstalledPackagesMetadataTest, MissingVersionFileGivesZeroAndADebugLine)
{
    const auto items = Make().Items();
    EXPECT_EQ(items[0]->GetStringProperty("version"), "0.0.0.0");
    EXPECT_THAT(Log()->MessagesAt(Level::Debug),
                ElementsAre("Unable to read os-version.txt : Impossible to open file : " + VersionFile().string() +
                            " (Empty version is deserialized)"));
    EXPECT_THAT(Log()->MessagesAt(Level::Error), IsEmpty());
    EXPECT_EQ(error.str(), "");
}

// A bad record that ends the listing, is returned, or is skipped silently.
TEST_F(InstalledPackagesMetadataTest, BadRecordsAreSkippedAndTheOthersRead)
{
    WriteText(VersionFile(), "1.0.0.0");
    // Make has not run yet and an ofstream does not create parent folders, so without this the
    // record files below would not be written.
    fs::create_directories(Records());
    WriteText(Records() / "a-good", R"({"name":"a-good","version":"1.0","install_dir":"/opt/a"})");
    // Valid JSON without members is still rejected: both this and the "[]" record are reported as
    // "Empty file".
    WriteText(Records() / "bad", "{}");
    WriteText(Records() / "c-empty", "");
    WriteText(Records() / "d-junk", "not json");
    WriteText(Records() / "e-list", "[]");
    // The NUL is appended as a char to a std::string because a plain C string would end there. The
    // record is still read, so the bytes after the NUL do not spoil it.
    WriteText(Records() / "f-nul", std::string(R"({"name":"f-nul","version":"2"})") + '\0' + "garbage");
    WriteText(Records() / "oru-velmos", R"({"name":"oru-velmos","version":"9.9"})");
    WriteText(Records() / ".hidden", R"({"name":"hidden","version":"1"})");
    fs::create_directory(Records() / "sub");

    const auto items = Make().Items();
    EXPECT_THAT(Names(items), ElementsAre("a-good", "f-nul", "oru-velmos", "oru-velmos"));
    EXPECT_EQ(items[items.size() - 1]->GetStringProperty("version"), "1.0.0.0");
    EXPECT_EQ(items[0]->GetStringProperty("install_dir"), "/opt/a");

    const auto errors = Log()->MessagesAt(Level::Error);
    // Four errors for bad, c-empty, d-junk and e-list. The hidden file and the sub-directory are
    // passed over without a message, so they must not raise this count.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], "Unable to deserialize metaData of file bad : Empty file");
    EXPECT_EQ(errors[3], "Unable to deserialize metaData of file e-list : Empty file");
    EXPECT_THAT(errors[1], ::testing::StartsWith("Unable to deserialize metaData of file c-empty : "));
    EXPECT_THAT(errors[2], ::testing::StartsWith("Unable to deserialize metaData of file d-junk : "));
    std::string expected;
    // Standard error must carry the same lines as the log, in the same order, each ended by a line
    // feed.
    for (const auto& line : errors)
        expected += line + "\n";
    EXPECT_EQ(error.str(), expected);
}

// A second record beside the first, an appended one, or a temporary file left behind.
TEST_F(InstalledPackagesMetadataTest, AddTwiceLeavesOneFileWithTheSecondObject)
{
    auto metadata = Make();
    metadata.Add("pkg", objects.CreateObject(R"({"name":"pkg","version":"1.0"})"));
    metadata.Add("pkg", objects.CreateObject(R"({"name":"pkg","version":"2.0","install_dir":"/opt"})"));
    std::vector<std::string> names;
    // directory_iterator also reports names that start with a dot, so a leftover hidden temporary
    // file would show up here.
    for (const auto& entry : fs::directory_iterator(Records()))
        names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, ElementsAre("pkg"));
    EXPECT_EQ(ReadFile(Records() / "pkg"), "{\"install_dir\":\"/opt\",\"name\":\"pkg\",\"version\":\"2.0\"}\n");
    EXPECT_EQ(metadata.Items()[0]->GetStringProperty("version"), "2.0");
}

// A name that writes outside the store, hides the record, or overwrites the store itself.
TEST_F(InstalledPackagesMetadataTest, AddRefusesNamesOutsideThePattern)
{
    auto metadata = Make();
    for (const char* name : {"../escape", ".hidden", "", "a/b", "-option", "sp ace", "é"}) {
        // The refused name is appended unchanged, so for the empty name the message ends right
        // after the colon and space.
        EXPECT_EQ(WhatOf<BaseException>([&] { metadata.Add(name, objects.CreateObject("{\"a\":1}")); }, "none"),
                  std::string("Invalid package name: ") + name);
    }
    EXPECT_TRUE(fs::is_empty(Records()));
    // From inside the record folder, "../escape" would resolve to this path, one level up.
    EXPECT_FALSE(fs::exists(folder.Path() / "escape"));
    // The counterpart to the refusals: capitals, digits, underscore, dot, plus and hyphen are
    // accepted after a leading letter.
    EXPECT_NO_THROW(metadata.Add("Ok_1.2+b-c", objects.CreateObject("{\"a\":1}")));
}

// A failed replacement that damages the old record, hides the failure, or leaves the temporary file.
TEST_F(InstalledPackagesMetadataTest, FailedAddKeepsTheOldRecordWhole)
{
    auto metadata = Make();
    metadata.Add("pkg", objects.CreateObject(R"({"name":"pkg","version":"1.0"})"));
    // A write cut short after a few bytes (the file size limit of a child): the old record stays.
    const auto replacement = objects.CreateObject(R"({"name":"pkg","version":"2.0"})");
    // The size limit applies to a whole process and a lowered hard limit cannot normally be raised
    // again, so it is set in a child and the test process stays unaffected.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process. Ignored, it lets the write fail with an error
        // that Add can turn into an exception.
        signal(SIGXFSZ, SIG_IGN);
        // The replacement takes 31 bytes with its line feed, so a limit of 8 stops it partway.
        const struct rlimit limit = {8, 8};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        try {
            metadata.Add("pkg", replacement);
        } catch (const BaseException&) {
            // Exit codes tell the parent what happened: 0 for the expected exception, 1 if Add
            // returned normally, 2 if the limit could not be set. _exit keeps the child from
            // running the parent's exit handlers.
            _exit(0);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(Records() / "pkg"), "{\"name\":\"pkg\",\"version\":\"1.0\"}\n");
    // One entry means the cut-off temporary file was removed as well.
    EXPECT_EQ(std::distance(fs::directory_iterator(Records()), fs::directory_iterator()), 1);

    // A record that is a directory with content: the rename over it fails.
    fs::create_directories(Records() / "dir" / "inside");
    EXPECT_THROW(metadata.Add("dir", objects.CreateObject(R"({"name":"dir"})")), BaseException);
    EXPECT_TRUE(fs::is_directory(Records() / "dir" / "inside"));
    EXPECT_FALSE(fs::exists(Records() / ".dir.tmp"));
    // The two entries are pkg from the first half and the dir folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(Records()), fs::directory_iterator()), 2);
}

} // namespace
