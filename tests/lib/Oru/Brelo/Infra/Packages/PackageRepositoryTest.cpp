// The package repository with stand-ins for the download method, the packages and the records; the download directory.
#include "Oru/Brelo/Infra/Packages/DownloadDirectory.h"
#include "Oru/Brelo/Infra/Packages/PackageRepository.h"
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObjectsFactory.h"
#include "Oru/Wy/Qt/Core/Files/Directory.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectory.h"
#include "Oru/Wy/Qt/Core/Files/TextFileFactory.h"

#include "support/FakeBreloFile.h"
#include "support/FakeDownloadMethod.h"
#include "support/FakeInstalledPackagesMetadata.h"
#include "support/FakePackage.h"
#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::Brelo;
using Oru::Testing::FakePackage;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Testing::TemporaryFolder;
using Oru::Wy::Core::BaseException;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Level = oru::logging::ILogger::Level;
namespace fs = std::filesystem;

namespace {

const std::string OsRecord = R"({"name":"oru-velmos","install_dir":"/media/os-update","version":"3.1.0.7"})";

class PackageRepositoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _oldError = std::cerr.rdbuf(error.rdbuf());
        installed.records = {OsRecord};
    }
    void TearDown() override { std::cerr.rdbuf(_oldError); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& package : repository.Items())
            names.push_back(package->Name().toStdString());
        return names;
    }
    std::shared_ptr<FakePackage> Package(const char* name)
    {
        return std::dynamic_pointer_cast<FakePackage>(repository.Find(name));
    }
    void Catalogue(const std::string& text) { method.contents["repository.json"] = text; }
    std::shared_ptr<Oru::Testing::RecordingLogger> Log() { return loggers.Get("PackageRepository"); }

    TemporaryFolder folder{"oru-repository"};
    std::ostringstream error;
    RecordingLoggerFactory loggers;
    Oru::Wy::Core::JsonObjectsFactory objects;
    Oru::Wy::Qt::Core::TextFileFactory textFiles;
    Oru::Wy::Qt::Core::FileFactory files;
    Oru::Testing::RecordingProcessFactory processes;
    Oru::Wy::Qt::Core::DirectoryFactory directories{files, loggers, processes};
    DownloadDirectory downloads{directories, (folder.Path() / "download").string()};
    Oru::Testing::FakeDownloadMethod method{folder.Path() / "download"};
    Oru::Testing::FakeBreloFileFactory breloFiles;
    Oru::Testing::FakePackageFactory packages;
    Oru::Testing::FakeInstalledPackagesMetadata installed;
    PackageRepository repository{method, downloads, breloFiles, packages, installed, objects, textFiles, loggers};

private:
    std::streambuf* _oldError = nullptr;
};

// The operating system missing or not first, catalogue order lost, or packages made without their file.
TEST_F(PackageRepositoryTest, OperatingSystemFirstThenTheCatalogueInOrder)
{
    Catalogue(R"([{"name":"zeta","file":"zeta.brelo","version":"1.0"},{"name":"alpha","file":"alpha.brelo","version":"2.1"}])");
    repository.ClearItems();
    repository.DetectInstalled();
    repository.Sync();
    EXPECT_THAT(Names(), ElementsAre("oru-velmos", "zeta", "alpha"));
    EXPECT_THAT(packages.withFileName, ElementsAre(false, true, true));
    EXPECT_EQ(Package("oru-velmos")->InstalledVersion(), QVersionNumber({3, 1, 0, 7}));
    EXPECT_FALSE(Package("oru-velmos")->IsAvailable());
    EXPECT_EQ(Package("alpha")->fileName, "alpha.brelo");
    EXPECT_EQ(Package("alpha")->AvailableVersion(), QVersionNumber(2, 1));
    EXPECT_FALSE(Package("alpha")->IsInstalled());
    EXPECT_THAT(method.requested, ElementsAre("repository.json"));
    EXPECT_TRUE(fs::exists(folder.Path() / "download" / "repository.json")) << "the catalogue stays";
    EXPECT_EQ(error.str(), "");
}

// An installed package replaced by the catalogue's, or its installed version lost.
TEST_F(PackageRepositoryTest, CatalogueEntryOfAnInstalledPackageAddsFileAndAvailableVersion)
{
    installed.records = {R"({"name":"tool","version":"1.0"})", OsRecord};
    Catalogue(R"([{"name":"tool","file":"tool-2.brelo","version":"2.0"}])");
    repository.DetectInstalled();
    repository.Sync();
    EXPECT_THAT(Names(), ElementsAre("tool", "oru-velmos"));
    const auto tool = Package("tool");
    EXPECT_EQ(tool->InstalledVersion(), QVersionNumber(1, 0));
    EXPECT_EQ(tool->AvailableVersion(), QVersionNumber(2, 0));
    EXPECT_EQ(tool->fileName, "tool-2.brelo");
    EXPECT_TRUE(tool->OtherVersionAvailable());
    EXPECT_EQ(packages.made.size(), 2u);
}

// A long catalogue that compares every element with every package before it: the time
// grows with the square of its length (minutes for 100,000 entries).
TEST_F(PackageRepositoryTest, ALongCatalogueLooksEachNameUpOnce)
{
    constexpr int Count = 3000;
    installed.records = {R"({"name":"p1500","version":"1.0"})", OsRecord};
    std::string catalogue = "[";
    for (int index = 0; index < Count; ++index) {
        const std::string name = "p" + std::to_string(index);
        catalogue += std::string(index == 0 ? "" : ",") + R"({"name":")" + name + R"(","file":")" + name +
                     R"(.brelo","version":"2.)" + std::to_string(index) + R"("})";
    }
    // The last element names an earlier package again and wins.
    Catalogue(catalogue + R"(,{"name":"p7","file":"again.brelo","version":"9"}])");
    repository.DetectInstalled();
    repository.Sync();
    long reads = 0;
    for (const auto& made : packages.made)
        reads += made->nameReads;
    // Each name is read a bounded number of times, not once per later element.
    EXPECT_LT(reads, 4L * Count);

    ASSERT_EQ(repository.Items().size(), static_cast<std::size_t>(Count + 1));
    EXPECT_EQ(Names().front(), "p1500");
    EXPECT_EQ(Package("p1500")->InstalledVersion(), QVersionNumber(1, 0));
    EXPECT_EQ(Package("p1500")->AvailableVersion(), QVersionNumber(2, 1500));
    EXPECT_EQ(Package("p7")->fileName, "again.brelo");
    EXPECT_EQ(Names().back(), "p" + std::to_string(Count - 1));
}

// A catalogue duplicate added twice, or the earlier element winning, digest included.
TEST_F(PackageRepositoryTest, DuplicateNameKeepsTheLaterElement)
{
    Catalogue(R"([{"name":"tool","file":"old.brelo","version":"1.0","sha256":"aa"},)"
              R"({"name":"tool","file":"new.brelo","version":"1.1"},)"
              R"({"name":"other","file":"o.brelo","version":"1","sha256":"bb","extra":3}])");
    repository.Sync();
    EXPECT_THAT(Names(), ElementsAre("tool", "other"));
    EXPECT_EQ(Package("tool")->fileName, "new.brelo");
    EXPECT_EQ(Package("tool")->AvailableVersion(), QVersionNumber(1, 1));
    EXPECT_EQ(Package("tool")->sha256, "");
    EXPECT_EQ(Package("other")->sha256, "bb");
}

// Versions compared as texts or padded, so 1.2 equals 1.2.0.
TEST_F(PackageRepositoryTest, ShorterVersionIsAnotherVersion)
{
    installed.records = {R"({"name":"tool","version":"1.2.0"})", OsRecord};
    Catalogue(R"([{"name":"tool","file":"tool.brelo","version":"1.2"}])");
    repository.DetectInstalled();
    repository.Sync();
    EXPECT_TRUE(Package("tool")->OtherVersionAvailable());
    EXPECT_EQ(Package("tool")->InstalledVersion().segments(), QVector<int>({1, 2, 0}));
    EXPECT_EQ(Package("tool")->AvailableVersion().segments(), QVector<int>({1, 2}));
}

// A bad record that stops the detection, adds a package, or is skipped silently.
TEST_F(PackageRepositoryTest, RecordWithoutVersionIsSkippedWithItsReason)
{
    installed.records = {R"({"name":"broken"})", R"({"name":"fine","version":"1"})", OsRecord};
    repository.DetectInstalled();
    EXPECT_THAT(Names(), ElementsAre("fine", "oru-velmos"));
    const std::string expected = "Unable to deserialize a local package metadata: Property \"version\" not found";
    EXPECT_THAT(Log()->MessagesAt(Level::Error), ElementsAre(expected));
    EXPECT_EQ(error.str(), expected + "\n");
}

// The operating system's own record losing to a stale package record of the same name.
TEST_F(PackageRepositoryTest, LaterRecordsWin)
{
    installed.records = {R"({"name":"oru-velmos","version":"1.0"})", OsRecord};
    repository.DetectInstalled();
    EXPECT_THAT(Names(), ElementsAre("oru-velmos"));
    EXPECT_EQ(Package("oru-velmos")->InstalledVersion(), QVersionNumber({3, 1, 0, 7}));
}

// A lookup that ignores case, or a cleared list that still finds.
TEST_F(PackageRepositoryTest, FindIsCaseSensitiveAndClearEmpties)
{
    repository.DetectInstalled();
    EXPECT_NE(repository.Find("oru-velmos"), nullptr);
    EXPECT_EQ(repository.Find("ORU-velmos"), nullptr);
    EXPECT_EQ(repository.Find("missing"), nullptr);
    repository.ClearItems();
    EXPECT_THAT(repository.Items(), IsEmpty());
    EXPECT_EQ(repository.Find("oru-velmos"), nullptr);
}

// A failed download that clears, reads a stale catalogue, or throws.
TEST_F(PackageRepositoryTest, FailedDownloadChangesNothing)
{
    repository.DetectInstalled();
    std::ofstream(folder.Path() / "download" / "repository.json") << R"([{"name":"stale","file":"s","version":"1"}])";
    EXPECT_NO_THROW(repository.Sync());
    EXPECT_THAT(Names(), ElementsAre("oru-velmos"));
    EXPECT_THAT(Log()->Records(), IsEmpty());
}

struct BadCatalogue
{
    const char* name;
    const char* text;
    std::vector<std::string> merged;
};

class PackageRepositoryBadCatalogueTest : public PackageRepositoryTest,
                                          public ::testing::WithParamInterface<BadCatalogue>
{
};

// A bad catalogue that passes as a success, or drops what was merged before the bad element.
TEST_P(PackageRepositoryBadCatalogueTest, SyncThrowsAfterMergingTheElementsBefore)
{
    Catalogue(GetParam().text);
    // A top-level object reaches the JSON library's own type error; the others are the
    // serialised objects' exceptions.
    EXPECT_ANY_THROW(repository.Sync());
    EXPECT_THAT(Names(), ElementsAreArray(GetParam().merged));
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, PackageRepositoryBadCatalogueTest,
    ::testing::Values(BadCatalogue{"NotJson", "[{", {}}, BadCatalogue{"ObjectWithMembers", R"({"name":"x"})", {}},
                      BadCatalogue{"ElementMissingFile", R"([{"name":"a","file":"a.b","version":"1"},{"name":"b","version":"1"}])", {"a"}},
                      BadCatalogue{"ElementNotAnObject", R"([{"name":"a","file":"a.b","version":"1"},3])", {"a"}},
                      BadCatalogue{"VersionNotText", R"([{"name":"a","file":"a.b","version":1}])", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A value without elements taken for an error.
TEST_F(PackageRepositoryTest, CatalogueWithoutElementsMergesNothing)
{
    for (const char* text : {"[]", "{}", "null"}) {
        Catalogue(text);
        EXPECT_NO_THROW(repository.Sync()) << text;
    }
    EXPECT_THAT(repository.Items(), IsEmpty());
}

// A name or file name that leaves the record or download folder, merged or reported silently.
TEST_F(PackageRepositoryTest, ElementsWithUnsafeNamesAreSkipped)
{
    Catalogue(R"([{"name":"../evil","file":"e.brelo","version":"1"},)"
              R"({"name":"good","file":"../../etc/x","version":"1"},)"
              R"({"name":"dot","file":"..","version":"1"},)"
              R"({"name":"fine","file":"fine.brelo","version":"1"}])");
    repository.Sync();
    EXPECT_THAT(Names(), ElementsAre("fine"));
    const std::vector<std::string> expected{"Invalid package name in repository.json: ../evil",
                                            "Invalid package file name in repository.json: ../../etc/x",
                                            "Invalid package file name in repository.json: .."};
    EXPECT_THAT(Log()->MessagesAt(Level::Error), ElementsAreArray(expected));
    EXPECT_EQ(error.str(), expected[0] + "\n" + expected[1] + "\n" + expected[2] + "\n");
}

// A directory that is not made, or a path joined wrongly.
TEST_F(PackageRepositoryTest, DownloadDirectoryPaths)
{
    const std::string path = (folder.Path() / "download").string();
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(downloads.Path().toStdString(), path);
    EXPECT_EQ(downloads.Path("repository.json").toStdString(), path + "/repository.json");
    EXPECT_EQ(downloads.Value()->Path(), path);
}

// A path-only factory: the default folder is named, never created.
class PathOnlyDirectory : public Oru::Wy::Qt::Core::Directory
{
public:
    PathOnlyDirectory(Oru::Wy::Qt::Core::IFileFactory& files, Oru::Wy::Core::ILoggerFactory& loggers,
                      Oru::Wy::Qt::Core::IProcessFactory& processes, const std::string& path)
        : Directory(files, loggers, processes, false)
    {
        _directory.setPath(QString::fromStdString(path));
    }
};

class PathOnlyDirectoryFactory : public Oru::Wy::Qt::Core::IDirectoryFactory
{
public:
    std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> Create(const std::string& path) override
    {
        created.push_back(path);
        return std::make_shared<PathOnlyDirectory>(files, loggers, processes, path);
    }
    std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> CreateLink(const std::string&, const std::string&) override
    {
        return nullptr;
    }

    std::vector<std::string> created;
    Oru::Wy::Qt::Core::FileFactory files;
    RecordingLoggerFactory loggers;
    Oru::Testing::RecordingProcessFactory processes;
};

// A default folder other than the fixed one.
TEST(DownloadDirectoryTest, DefaultFolderIsTheFixedOne)
{
    PathOnlyDirectoryFactory factory;
    DownloadDirectory downloads(factory);
    EXPECT_THAT(factory.created, ElementsAre("/tmp/brelo/download"));
    EXPECT_EQ(downloads.Path("repository.json").toStdString(), "/tmp/brelo/download/repository.json");
}

// A removal that reaches into sub-directories, removes a directory, or misses the file.
TEST_F(PackageRepositoryTest, DownloadDirectoryRemovesOnlyAMatchingRegularFile)
{
    const fs::path path = folder.Path() / "download";
    std::ofstream(path / "a.brelo") << "a";
    std::ofstream(path / "b.brelo") << "b";
    fs::create_directories(path / "sub");
    std::ofstream(path / "sub" / "a.brelo") << "s";
    fs::create_directories(path / "c.brelo");
    downloads.Remove("a.brelo");
    downloads.Remove("missing");
    downloads.Remove("c.brelo");
    downloads.Remove("A.BRELO");
    EXPECT_FALSE(fs::exists(path / "a.brelo"));
    EXPECT_TRUE(fs::exists(path / "b.brelo"));
    EXPECT_TRUE(fs::exists(path / "sub" / "a.brelo"));
    EXPECT_TRUE(fs::is_directory(path / "c.brelo"));
}

} // namespace
