// Packages on stand-in download methods and package files: availability, versions, one download, removal, digests.
#include "Oru/Brelo/Infra/DownloadMethods/IDownloadMethodFactory.h"
#include "Oru/Brelo/Infra/Packages/DownloadDirectory.h"
#include "Oru/Brelo/Infra/Packages/Package.h"
#include "Oru/Brelo/Infra/Packages/StandAlonePackage.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObject.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"

#include "support/FakeBreloFile.h"
#include "support/FakeDownloadMethod.h"
#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Oru::Brelo::Package;
using Oru::Brelo::StandAlonePackage;
using Oru::Brelo::StandAlonePackageFactory;
using Oru::Testing::FakeBreloFileFactory;
using Oru::Testing::FakeDownloadMethod;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Level = oru::logging::ILogger::Level;
namespace fs = std::filesystem;

namespace {

// Drives Package and the stand-alone packages through availability, download, digest check and
// installation, with a fake download method and fake package files over a real download folder. A
// package becomes available once it has a file name and a version; Download then asks the method
// for the file, checks a digest if one was set, and has the factory make the package file that
// Install uses. Tests plant file contents in the method beforehand and read back the requests,
// paths and made files afterwards. Version and digest rules run from tables of cases.
class PackageTest : public ::testing::Test
{
protected:
    void SetUp() override { _oldError = std::cerr.rdbuf(error.rdbuf()); }
    // Runs before the members are destroyed, so std::cerr never refers to the error buffer after
    // its lifetime.
    void TearDown() override { std::cerr.rdbuf(_oldError); }

    // The download directory and the fake method both receive this path, so what the method writes
    // is where the package looks. It reads folder, which therefore has to be declared before the
    // members initialised from it.
    fs::path Downloads() const { return folder.Path() / "brelo" / "download"; }
    // The version is left unset, so a package from here stays unavailable until the test gives it
    // one.
    std::shared_ptr<Package> Make(const QString& fileName = QStringLiteral("a.brelo"))
    {
        return std::make_shared<Package>(method, breloFiles, downloads, QStringLiteral("a"), fileName, loggers);
    }

    Oru::Testing::TemporaryFolder folder{"oru-package"};
    std::ostringstream error;
    Oru::Testing::RecordingLoggerFactory loggers;
    Oru::Testing::RecordingProcessFactory processes;
    Oru::Wy::Qt::Core::FileFactory files;
    Oru::Wy::Qt::Core::DirectoryFactory directories{files, loggers, processes};
    Oru::Brelo::DownloadDirectory downloads{directories, loggers, Downloads().string()};
    std::shared_ptr<FakeDownloadMethod> method = std::make_shared<FakeDownloadMethod>(Downloads());
    FakeBreloFileFactory breloFiles;

private:
    std::streambuf* _oldError = nullptr;
};

struct VersionCase
{
    // Becomes the end of the generated test name, so it must be unique in the table and contain
    // only characters GoogleTest accepts in names.
    const char* name;
    const char* fileName;
    const char* available;
    const char* installed;
    bool isAvailable;
    bool isInstalled;
    // Expected result of OtherVersionAvailable: true for any differing version of an available
    // package, whether higher or lower.
    bool other;
};

class PackageVersionTest : public PackageTest, public ::testing::WithParamInterface<VersionCase>
{
};

// Versions that compare equal across segment counts, or availability without a file name.
TEST_P(PackageVersionTest, AvailabilityAndVersions)
{
    const auto package = Make(GetParam().fileName);
    // A new package starts with four zero segments, the value that means no version.
    EXPECT_EQ(package->AvailableVersion(), QVersionNumber({0, 0, 0, 0}));
    package->SetAvailableVersion(QVersionNumber::fromString(GetParam().available));
    package->SetInstalledVersion(QVersionNumber::fromString(GetParam().installed));
    EXPECT_EQ(package->IsAvailable(), GetParam().isAvailable);
    EXPECT_EQ(package->IsInstalled(), GetParam().isInstalled);
    EXPECT_EQ(package->OtherVersionAvailable(), GetParam().other);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PackageVersionTest,
    ::testing::Values(VersionCase{"New", "a.brelo", "0.0.0.0", "0.0.0.0", false, false, false},
                      VersionCase{"NoFileName", "", "1.2.3.4", "0.0.0.0", false, false, false},
                      VersionCase{"Equal", "a.brelo", "1.2.3.4", "1.2.3.4", true, true, false},
                      VersionCase{"Lower", "a.brelo", "1.2.3.0", "1.2.3.4", true, true, true},
                      VersionCase{"FewerSegments", "a.brelo", "1.2.3", "1.2.3.0", true, true, true},
                      VersionCase{"NotInstalled", "a.brelo", "1.0.0.0", "0.0.0.0", true, false, true},
                      VersionCase{"ThreeZeros", "a.brelo", "0.0.0", "0.0.0", true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An unavailable package fetched, or a second download that fetches again.
TEST_F(PackageTest, DownloadsOnceAndOnlyWhenAvailable)
{
    const auto package = Make();
    method->contents["a.brelo"] = "package";
    EXPECT_FALSE(package->Download());
    EXPECT_THAT(method->requested, IsEmpty());
    package->SetAvailableVersion(QVersionNumber({1, 0, 0, 0}));
    EXPECT_TRUE(package->Download());
    EXPECT_TRUE(package->Download());
    // Two successful calls and a single request: the second call reuses the first result.
    EXPECT_THAT(method->requested, ElementsAre("a.brelo"));
    EXPECT_THAT(breloFiles.paths, ElementsAre(QString::fromStdString((Downloads() / "a.brelo").string())));
}

// A failed download that removes files, or a failed installation that keeps the download.
TEST_F(PackageTest, InstallRemovesTheDownloadWhateverTheResult)
{
    const auto failing = Make();
    failing->SetAvailableVersion(QVersionNumber({1, 0, 0, 0}));
    // The method has no content for this name yet, so the download inside Install fails. This
    // older file must survive, since removal only follows an actual installation attempt.
    std::ofstream(Downloads() / "a.brelo") << "old";
    EXPECT_FALSE(failing->Install());
    EXPECT_TRUE(fs::exists(Downloads() / "a.brelo"));

    method->contents["a.brelo"] = "package";
    const auto package = Make();
    package->SetAvailableVersion(QVersionNumber({1, 0, 0, 0}));
    // Has to succeed before the next line, because back() on an empty list of made files is
    // undefined.
    ASSERT_TRUE(package->Download());
    // Can only be set now, as the fake package file does not exist until Download has made it.
    breloFiles.made.back()->installResult = false;
    EXPECT_FALSE(package->Install());
    EXPECT_FALSE(fs::exists(Downloads() / "a.brelo"));
    EXPECT_EQ(breloFiles.made.back()->installs, 1);
}

struct DigestCase
{
    const char* name;
    // Empty: the digest of the file's content.
    const char* digest;
    bool passes;
};

class PackageDigestTest : public PackageTest, public ::testing::WithParamInterface<DigestCase>
{
};

// A tampered or malformed digest that lets the package file be made.
TEST_P(PackageDigestTest, DigestIsCheckedBeforeThePackageFileIsMade)
{
    method->contents["a.brelo"] = "package";
    const auto package = Make();
    package->SetAvailableVersion(QVersionNumber({1, 0, 0, 0}));
    // An empty case value is replaced by the real digest of the same bytes the method delivers. It
    // is put in upper case while toHex yields lower case, so the match also requires a comparison
    // that ignores case.
    const QString digest =
        *GetParam().digest ? QString::fromLatin1(GetParam().digest)
                           : QString::fromLatin1(QCryptographicHash::hash("package", QCryptographicHash::Sha256).toHex()).toUpper();
    package->SetSha256(digest);
    EXPECT_EQ(package->Download(), GetParam().passes);
    // On a mismatch the factory must not be called at all, and the next check requires the
    // rejected download to be deleted.
    EXPECT_EQ(breloFiles.paths.size(), GetParam().passes ? 1u : 0u);
    EXPECT_EQ(fs::exists(Downloads() / "a.brelo"), GetParam().passes);
    if (!GetParam().passes) {
        const std::string text = "SHA-256 mismatch for " + (Downloads() / "a.brelo").string();
        // Malformed digests give the same message as a wrong one, once in the log and once on
        // standard error.
        EXPECT_THAT(loggers.Get("Package")->MessagesAt(Level::Error), ElementsAre(text));
        EXPECT_EQ(error.str(), text + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Digests, PackageDigestTest,
    ::testing::Values(DigestCase{"Matching", "", true},
                      DigestCase{"Other", "0000000000000000000000000000000000000000000000000000000000000000", false},
                      DigestCase{"TooShort", "abc", false},
                      DigestCase{"NotHexadecimal",
                                 "zz00000000000000000000000000000000000000000000000000000000000000", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Records the sources it was asked for and hands out folder stand-ins.
class RecordingMethodFactory : public Oru::Brelo::IDownloadMethodFactory
{
public:
    explicit RecordingMethodFactory(fs::path folder) : _folder(std::move(folder)) {}
    std::shared_ptr<Oru::Brelo::IDownloadMethod> Create(const QString& uri) override
    {
        sources.push_back(uri);
        // Each call makes a separate method and made keeps just the latest, while sources keeps
        // the whole history.
        made = std::make_shared<FakeDownloadMethod>(_folder);
        return made;
    }
    std::vector<QString> sources;
    std::shared_ptr<FakeDownloadMethod> made;

private:
    fs::path _folder;
};

// A path split in the wrong place, a bare name looked for at the root, or versions not taken from the metadata.
TEST_F(PackageTest, StandAlonePackagesSplitTheirPathAndReadTheirMetadata)
{
    RecordingMethodFactory methods(Downloads());
    StandAlonePackageFactory factory(methods, breloFiles, downloads, loggers);
    const auto package = factory.Create(QStringLiteral("/srv/p q/a.brelo"));
    // The folder part keeps its space and its trailing slash.
    EXPECT_THAT(methods.sources, ElementsAre("/srv/p q/"));
    EXPECT_TRUE(package->IsAvailable());
    // The name stays empty until a download has supplied the metadata.
    EXPECT_EQ(package->Name(), "");

    // The folder has the same name as the file, so the path must be cut at its last slash and not
    // by removing the file name's text.
    factory.Create(QStringLiteral("/srv/a.brelo/a.brelo"));
    EXPECT_EQ(methods.sources.back(), "/srv/a.brelo/");
    factory.Create(QStringLiteral("a.brelo"));
    EXPECT_EQ(methods.sources.back(), QDir::currentPath() + "/");

    // Set before the download, since the package file that needs this metadata is made during it.
    breloFiles.prepare = [](Oru::Testing::FakeBreloFile& file) {
        file.metadata = std::make_shared<Oru::Wy::Core::JsonObject>("{\"name\":\"demo\",\"version\":\"1.2.3.4\"}");
    };
    const auto last = factory.Create(QStringLiteral("/srv/b/a.brelo"));
    // Content goes in after Create because made has to be the method belonging to this last
    // package.
    methods.made->contents["a.brelo"] = "package";
    ASSERT_TRUE(last->Download());
    EXPECT_EQ(last->Name(), "demo");
    EXPECT_EQ(last->AvailableVersion(), QVersionNumber({1, 2, 3, 4}));
    // Reading name and version must take a single extraction.
    EXPECT_EQ(breloFiles.made.back()->extracts, 1);
}

} // namespace
