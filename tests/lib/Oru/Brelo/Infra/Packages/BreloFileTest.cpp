// Package files installed with the real scripts, archives, records and "sync": the steps, the failures, the clean-up.
#include "Oru/Brelo/Infra/Packages/BreloFile.h"
#include "Oru/Brelo/Infra/Packages/InstalledPackagesMetadata.h"
#include "Oru/Brelo/Infra/Packages/ShellScript.h"
#include "Oru/Brelo/Infra/Packages/TarFile.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedObject.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObjectsFactory.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/TextFileFactory.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/NullPendingTasks.h"
#include "support/PackageArchives.h"
#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using Oru::Brelo::BreloFile;
using Oru::Testing::ArchiveMembers;
using Oru::Testing::MakeArchive;
using Oru::Testing::PackageMembers;
using Oru::Testing::ReadBytes;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using Level = oru::logging::ILogger::Level;
namespace fs = std::filesystem;

namespace {

// Builds small package archives in a temporary folder, installs them through a BreloFile wired to
// working scripts, archives, records and processes, and judges the result by what is left behind.
// The usual path is Package, then Make, then Install. The package's own scripts append to a trace
// file, which shows how far an install came and in what order. Errors are read both from the
// logger and from std::cerr, which SetUp diverts into a stream. The failure table sends packages
// with one thing wrong through a single test that also checks the clean-up.
class BreloFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _oldError = std::cerr.rdbuf(error.rdbuf());
        fs::create_directories(InstallDir());
    }
    // Must happen before the stream member is destroyed, or std::cerr would write into a dead
    // buffer.
    void TearDown() override { std::cerr.rdbuf(_oldError); }

    // Neither this folder nor its parent is made by the fixture, so the code under test has to
    // create both.
    fs::path Work() const { return folder.Path() / "brelo" / "work"; }
    // The blank in the name shows whether the path stays one argument on its way through scripts
    // and commands.
    fs::path InstallDir() const { return folder.Path() / "install dir"; }
    fs::path Records() const { return folder.Path() / "records"; }
    fs::path Trace() const { return folder.Path() / "trace"; }
    QString Q(const fs::path& path) const { return QString::fromStdString(path.string()); }

    // The "extra" list plays no part in the install; it is there to show that the record keeps the
    // whole object. The name goes in unescaped, so it must be valid inside a JSON string.
    std::string Metadata(const std::string& name = "demo") const
    {
        return "{\"name\":\"" + name + "\",\"version\":\"1.2.3.4\",\"install_dir\":\"" + InstallDir().string() +
               "\",\"extra\":[1,2]}";
    }
    // Packs the members in a stage folder of its own and returns the archive's bytes, ready to be
    // embedded as one member of a package. The default tool file is what the tests later look for
    // in the install folder.
    std::string DataArchive(const ArchiveMembers& members = {{"bin/tool", "tool"}})
    {
        const fs::path data = folder.Path() / "data.tar.gz";
        MakeArchive(data, folder.Path() / "data-stage", members);
        return ReadBytes(data);
    }
    // The default name has a blank and a semicolon, which a shell would split if the path were not
    // passed on whole. Each renamed pair gives a member and the name it gets inside the archive,
    // such as "evil" stored as "../evil".
    fs::path Package(const ArchiveMembers& members, const std::string& name = "my package;v1.brelo",
                     const std::vector<std::pair<std::string, std::string>>& renamed = {})
    {
        const fs::path path = folder.Path() / name;
        MakeArchive(path, folder.Path() / "stage", members, renamed);
        return path;
    }
    // Each call gives a new object on the same working folder, so what one leaves on disk is there
    // for the next.
    std::shared_ptr<BreloFile> Make(const fs::path& package)
    {
        return std::make_shared<BreloFile>(directories, textFiles, objects, scripts, archives, records, processes,
                                           loggers, Q(package), Q(Work()));
    }
    std::vector<std::string> Errors() { return loggers.Get("BreloFile")->MessagesAt(Level::Error); }
    bool SyncRan()
    {
        for (const auto& message : loggers.Get("Process")->Messages()) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The blank after "sync" keeps out commands whose names merely begin that way.
            if (message.rfind("Start sync ", 0) == 0)
                return true;
        }
        return false;
    }

    Oru::Testing::TemporaryFolder folder{"oru-brelo-file"};
    std::ostringstream error;
    Oru::Testing::RecordingLoggerFactory loggers;
    Oru::Testing::NullPendingTasks tasks;
    Oru::Wy::Qt::Core::ProcessFactory processes{tasks, loggers};
    Oru::Wy::Qt::Core::FileFactory files;
    Oru::Wy::Qt::Core::TextFileFactory textFiles;
    Oru::Wy::Qt::Core::DirectoryFactory directories{files, loggers, processes};
    Oru::Wy::Core::JsonObjectsFactory objects;
    Oru::Brelo::ShellScriptFactory scripts{processes};
    Oru::Brelo::TarFileFactory archives{processes};
    // Both paths lie in the temporary folder, so the records of the machine running the tests stay
    // untouched.
    Oru::Brelo::InstalledPackagesMetadata records{loggers, objects, textFiles, directories, Records().string(),
                                                  (folder.Path() / "os-version.txt").string()};

private:
    std::streambuf* _oldError = nullptr;
};

// A step skipped or run out of order, a record that is not the metadata, or a working folder left behind.
TEST_F(BreloFileTest, InstallRunsEveryStepInOrder)
{
    const fs::path package = Package(PackageMembers(Metadata(), DataArchive(), Trace()));
    EXPECT_TRUE(Make(package)->Install());
    // Each script appends its own line, so this proves both that they ran once and that pre came
    // before post.
    EXPECT_EQ(ReadBytes(Trace()), "pre\npost\n");
    EXPECT_EQ(ReadBytes(InstallDir() / "bin" / "tool"), "tool");
    // The metadata is parsed and written out again before comparing, so only the content counts
    // and not the spacing of the package's own text.
    EXPECT_EQ(ReadBytes(Records() / "demo"), objects.CreateObject(Metadata())->ToString());
    EXPECT_FALSE(fs::exists(Work()));
    EXPECT_TRUE(SyncRan());
    EXPECT_THAT(Errors(), IsEmpty());
    EXPECT_EQ(error.str(), "");
}

// An install folder that does not exist: the scripts ran, then the data could not be unpacked.
TEST_F(BreloFileTest, AMissingInstallFolderIsMadeLikeMkdirP)
{
    // Two levels are absent, "new" and "install dir", so making only the last folder would not be
    // enough.
    const fs::path missing = folder.Path() / "new" / "install dir";
    std::string metadata = Metadata();
    metadata.replace(metadata.find(InstallDir().string()), InstallDir().string().size(), missing.string());
    // This mask would cut a plain mkdir down to 0700, while 0755 is expected for both new folders.
    // It applies to the whole process, so it is put back right after the install, before any
    // check.
    const mode_t mask = umask(077);
    const bool installed = Make(Package(PackageMembers(metadata, DataArchive(), Trace())))->Install();
    umask(mask);
    EXPECT_TRUE(installed) << error.str();
    EXPECT_EQ(ReadBytes(missing / "bin" / "tool"), "tool");
    // Masking with perms::all leaves only the nine read, write and execute bits to compare.
    EXPECT_EQ(fs::status(missing.parent_path()).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(fs::status(missing).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(ReadBytes(Trace()), "pre\npost\n");
    EXPECT_TRUE(fs::exists(Records() / "demo"));
}

// A second unpacking, or a second read that parses the file again.
TEST_F(BreloFileTest, ExtractAndReadMetadataRunOnce)
{
    const auto file = Make(Package(PackageMembers(Metadata(), DataArchive(), Trace())));
    file->Extract();
    // The removed file serves as a marker: a second unpacking would bring it back.
    fs::remove(Work() / "metadata.json");
    file->Extract();
    EXPECT_FALSE(fs::exists(Work() / "metadata.json"));
    // Put back by hand from the stage folder, since the second Extract rightly left it out.
    fs::copy_file(folder.Path() / "stage" / "metadata.json", Work() / "metadata.json");
    const auto first = file->ReadMetadata();
    fs::remove(Work() / "metadata.json");
    // Compares the pointers, so the second call must return the very same object. The file is gone
    // by then, so reading it again could not succeed either.
    EXPECT_EQ(file->ReadMetadata(), first);
    EXPECT_EQ(first->GetStringProperty("name"), "demo");
    fs::copy_file(folder.Path() / "stage" / "metadata.json", Work() / "metadata.json");
    // Install reuses the unpacked folder.
    fs::remove(folder.Path() / "my package;v1.brelo");
    // The package file no longer exists, so this can succeed only from the folder unpacked
    // earlier.
    EXPECT_TRUE(file->Install());
}

// A member of an earlier package taken for one of this package.
TEST_F(BreloFileTest, ExtractEmptiesTheWorkingFolderFirst)
{
    // Only unpacks, without installing, so the working folder and its data archive stay behind for
    // the next package.
    Make(Package(PackageMembers(Metadata(), DataArchive(), Trace()), "with-data.brelo"))->Extract();
    ASSERT_TRUE(fs::exists(Work() / "data.tar.gz"));
    // An empty data text leaves data.tar.gz out of the package.
    const fs::path lacking = Package(PackageMembers(Metadata(), "", Trace()), "without-data.brelo");
    // If the first package's archive were still there, this install would find it and succeed.
    EXPECT_FALSE(Make(lacking)->Install());
    EXPECT_THAT(Errors(), ElementsAre("Failed to extract " + (Work() / "data.tar.gz").string()));
    EXPECT_FALSE(fs::exists(InstallDir() / "bin"));
}

// A working folder that others may write into, or a link in its place, used anyway.
TEST_F(BreloFileTest, WorkingFolderMustBePrivate)
{
    const fs::path package = Package(PackageMembers(Metadata(), DataArchive(), Trace()));
    fs::create_directory(Work().parent_path());
    // The parent is private, so the mode of the working folder itself is what must cause the
    // refusal.
    chmod(Work().parent_path().c_str(), 0700);
    fs::create_directory(Work());
    // Set separately because the mode given at creation would be reduced by the umask.
    chmod(Work().c_str(), 0777);
    EXPECT_FALSE(Make(package)->Install());
    // Asserted because the next line reads the second error, the one that names the refused
    // folder.
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_THAT(Errors()[1], StartsWith("Refused working folder " + Work().string()));
    // No trace file means that not even the first script was started.
    EXPECT_FALSE(fs::exists(Trace()));
}

struct FailureCase
{
    const char* name;
    // Makes the package file; the fixture is its argument.
    std::function<fs::path(BreloFileTest&)> package;
    // The expected error text, given the package's path and the working folder.
    std::function<std::string(const fs::path&, const fs::path&)> text;
    // What the scripts wrote before the failure: "" for none, "pre\n" when it came between the
    // two, "pre\npost\n" when both ran.
    const char* trace;
    // True for failures after the unpacking, since an installed tool is not taken back.
    bool dataInstalled;
};

// The helpers are protected in the base. Making them public here lets the table's lambdas and the
// free functions below call them through a cast.
class BreloFileFailureTest : public BreloFileTest, public ::testing::WithParamInterface<FailureCase>
{
public:
    using BreloFileTest::DataArchive;
    using BreloFileTest::Metadata;
    using BreloFileTest::Package;
    using BreloFileTest::Trace;
};

// Works on its own copy of the list; a name that is not in it changes nothing.
ArchiveMembers Without(ArchiveMembers members, const std::string& name)
{
    members.erase(std::remove_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; }),
                  members.end());
    return members;
}

// Swaps the content of an existing member and keeps its place. It does not add one, so an unknown
// name gives the list back unchanged.
ArchiveMembers With(ArchiveMembers members, const std::string& name, const std::string& content)
{
    for (auto& member : members) {
        if (member.first == name)
            member.second = content;
    }
    return members;
}

// A failure reported as success, reported twice or not at all, without the clean-up or "sync",
// or a record written for a package that did not install.
TEST_P(BreloFileFailureTest, InstallReportsTheFailureAndCleansUp)
{
    // Passes this fixture itself, which is what makes the downcasts in the table valid.
    const fs::path package = GetParam().package(*this);
    EXPECT_FALSE(Make(package)->Install());
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // Some cases expect an empty text, which every message contains; for them only the count of
    // one error is checked.
    EXPECT_THAT(errors[0], HasSubstr(GetParam().text(package, Work())));
    // The same message must reach standard error once, followed by a line end and nothing else.
    EXPECT_EQ(error.str(), errors[0] + "\n");
    EXPECT_FALSE(fs::exists(Work()));
    EXPECT_TRUE(SyncRan());
    // An absent trace file counts as an empty one, so cases that stop before the first script need
    // no special handling.
    EXPECT_EQ(fs::exists(Trace()) ? ReadBytes(Trace()) : "", GetParam().trace);
    EXPECT_EQ(fs::exists(InstallDir() / "bin" / "tool"), GetParam().dataInstalled);
    // The folder may not exist at all, and is_empty would throw on it, so existence is tested
    // first.
    EXPECT_TRUE(!fs::exists(Records()) || fs::is_empty(Records()));
}

// The second parameter goes unused; it is there so the function fits the table's text field.
std::string Extract(const fs::path& package, const fs::path&)
{
    return "Failed to extract " + package.string();
}
std::string ExtractData(const fs::path&, const fs::path& work)
{
    return "Failed to extract " + (work / "data.tar.gz").string();
}
// An ordinary package in all but its metadata, for the cases where only that text is wrong.
fs::path Normal(BreloFileTest& t, const std::string& metadata)
{
    auto& f = static_cast<BreloFileFailureTest&>(t);
    return f.Package(PackageMembers(metadata, f.DataArchive(), f.Trace()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BreloFileFailureTest,
    ::testing::Values(
        FailureCase{"NotAGzipTar",
                    [](BreloFileTest& t) {
                        // The trace file lies directly in the temporary folder, so its parent
                        // gives that folder, which the lambda cannot reach by itself.
                        const fs::path path = static_cast<BreloFileFailureTest&>(t).Trace().parent_path() / "x.brelo";
                        std::ofstream(path) << "plain text";
                        return path;
                    },
                    Extract, "", false},
        FailureCase{"MissingPackageFile",
                    [](BreloFileTest& t) {
                        // Only names a path; no file is made there.
                        return static_cast<BreloFileFailureTest&>(t).Trace().parent_path() / "none.brelo";
                    },
                    Extract, "", false},
        FailureCase{"AbsoluteMember",
                    [](BreloFileTest& t) {
                        auto& f = static_cast<BreloFileFailureTest&>(t);
                        auto members = PackageMembers(f.Metadata(), f.DataArchive(), f.Trace());
                        members.emplace_back("evil", "evil");
                        // The member is packed as "evil" but stored under an absolute path. The
                        // whole package has to be refused: the trace stays empty although the
                        // scripts themselves are fine.
                        return f.Package(members, "abs.brelo", {{"evil", "/tmp/oru-evil-member"}});
                    },
                    Extract, "", false},
        FailureCase{"ParentMember",
                    [](BreloFileTest& t) {
                        auto& f = static_cast<BreloFileFailureTest&>(t);
                        auto members = PackageMembers(f.Metadata(), f.DataArchive(), f.Trace());
                        members.emplace_back("evil", "evil");
                        // The same with a path that climbs out of the working folder.
                        return f.Package(members, "parent.brelo", {{"evil", "../evil"}});
                    },
                    Extract, "", false},
        FailureCase{"PreInstallMissing",
                    [](BreloFileTest& t) {
                        auto& f = static_cast<BreloFileFailureTest&>(t);
                        return f.Package(Without(PackageMembers(f.Metadata(), f.DataArchive(), f.Trace()),
                                                 "pre-install.sh"));
                    },
                    [](const fs::path&, const fs::path& work) {
                        return "Failed to run script " + (work / "pre-install.sh").string();
                    },
                    "", false},
        FailureCase{"PreInstallFails",
                    [](BreloFileTest& t) {
                        auto& f = static_cast<BreloFileFailureTest&>(t);
                        // The new script writes no trace line before it fails, so the expected
                        // trace is empty.
                        return f.Package(With(PackageMembers(f.Metadata(), f.DataArchive(), f.Trace()),
                                              "pre-install.sh", "exit 1\n"));
                    },
                    [](const fs::path&, const fs::path& work) {
                        return "Failed to run script " + (work / "pre-install.sh").string();
                    },
                    "", false},
        FailureCase{"MetadataMissing",
                    [](BreloFileTest& t) {
                        auto& f = static_cast<BreloFileFailureTest&>(t);
                        // The first script runs before the metadata is read, so "pre" is already
                        // in the trace when the absence is noticed.
                        return f.Package(
                            Without(PackageMembers(f.Metadata(), f.DataArchive(), f.Trace()), "metadata.json"));
                    },
                    [](const fs::path&, const fs::path& work) { return (work / "metadata.json").string(); }, "pre\n",
                    false},
        FailureCase{"MetadataNotJson", [](BreloFileTest& t) { return Normal(t, "{name"); },
                    [](const fs::path&, const fs::path&) { return std::string(); }, "pre\n", false},
        FailureCase{"MetadataEmptyObject", [](BreloFileTest& t) { return Normal(t, "{}"); },
                    [](const fs::path&, const fs::path& work) {
                        // An empty object parses without complaint, so it needs a message of its
                        // own that names the file.
                        return "Failed to read package metadata from " + (work / "metadata.json").string();
                    },
                    "pre\n", false},
        FailureCase{"MetadataEmptyText", [](BreloFileTest& t) { return Normal(t, ""); },
                    [](const fs::path&, const fs::path&) { return std::string(); }, "pre\n", false},
        FailureCase{"MetadataList", [](BreloFileTest& t) { return Normal(t, "[1,2]"); },
                    [](const fs::path&, const fs::path&) { return std::string(); }, "pre\n", false},
        FailureCase{"NoInstallDir", [](BreloFileTest& t) { return Normal(t, "{\"name\":\"demo\"}"); },
                    [](const fs::path&, const fs::path&) { return std::string(); }, "pre\n", false},
        FailureCase{"InstallDirCannotBeMade",
                    [](BreloFileTest& t) {
                        // An ordinary file where a folder is needed, so nothing can be made below
                        // it.
                        const fs::path plain = static_cast<BreloFileFailureTest&>(t).Trace().parent_path() / "plain";
                        std::ofstream(plain) << "a file";
                        return Normal(t, "{\"name\":\"demo\",\"install_dir\":\"" + (plain / "sub").string() + "\"}");
                    },
                    [](const fs::path&, const fs::path& work) {
                        // The message names "plain", the level that failed, and not "plain/sub".
                        // Two steps up from brelo/work lead back to the temporary folder.
                        return "Failed to create install folder " + (work.parent_path().parent_path() / "plain").string() +
                               " : Not a directory";
                    },
                    "pre\n", false},
        FailureCase{"DataMissing",
                    [](BreloFileTest& t) {
                        auto& f = static_cast<BreloFileFailureTest&>(t);
                        return f.Package(PackageMembers(f.Metadata(), "", f.Trace()));
                    },
                    ExtractData, "pre\n", false},
        FailureCase{"DataLeavesTheFolder",
                    [](BreloFileTest& t) {
                        auto& f = static_cast<BreloFileFailureTest&>(t);
                        // The first member is harmless, yet the tool must not appear in the
                        // install folder: one bad member stops the whole archive.
                        return f.Package(PackageMembers(
                            f.Metadata(), f.DataArchive({{"bin/tool", "tool"}, {"../outside", "x"}}), f.Trace()));
                    },
                    ExtractData, "pre\n", false},
        FailureCase{"PostInstallFails",
                    [](BreloFileTest& t) {
                        auto& f = static_cast<BreloFileFailureTest&>(t);
                        // Writes its line and then fails, so the trace shows both scripts although
                        // the install is reported as failed. The data is already in place and
                        // stays there.
                        return f.Package(With(PackageMembers(f.Metadata(), f.DataArchive(), f.Trace()),
                                              "post-install.sh", "echo post >> '" + f.Trace().string() + "'\nexit 1\n"));
                    },
                    [](const fs::path&, const fs::path& work) {
                        return "Failed to run script " + (work / "post-install.sh").string();
                    },
                    "pre\npost\n", true},
        FailureCase{"NoName",
                    [](BreloFileTest& t) {
                        auto& f = static_cast<BreloFileFailureTest&>(t);
                        std::string metadata = f.Metadata();
                        // Six characters are the word with its quotes, so the text stays valid
                        // JSON and merely lacks a name. That is noticed only when the record is
                        // due, after both scripts and the data.
                        metadata.replace(metadata.find("\"name\""), 6, "\"nome\"");
                        return Normal(t, metadata);
                    },
                    [](const fs::path&, const fs::path&) { return std::string(); }, "pre\npost\n", true},
        FailureCase{"RefusedName",
                    [](BreloFileTest& t) {
                        // As a record name this would lead out of the records folder. It is
                        // refused at the last step, so the scripts have run and the tool is
                        // installed, but no record may exist.
                        return Normal(t, static_cast<BreloFileFailureTest&>(t).Metadata("../x"));
                    },
                    [](const fs::path&, const fs::path&) { return std::string("Invalid package name: ../x"); },
                    "pre\npost\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
