// Downloads through the real curl from HTTPS and SFTP servers on 127.0.0.1: verification, login, time-out, fallback.
#include "Oru/Brelo/Infra/DownloadMethods/DownloadMethodFactory.h"
#include "Oru/Brelo/Infra/DownloadMethods/DownloadMethods.h"
#include "Oru/Brelo/Infra/DownloadMethods/DownloadSettings.h"
#include "Oru/Brelo/Infra/Packages/DownloadDirectory.h"
#include "Oru/Wy/Core/Serialization/Json/JsonList.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/LoopbackDownloadServers.h"
#include "support/NullPendingTasks.h"
#include "support/PackageArchives.h"
#include "support/PrivateMounts.h"
#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Oru::Brelo::DownloadMethodFactory;
using Oru::Brelo::DownloadMethods;
using Oru::Brelo::DownloadSettings;
using Oru::Testing::ReadBytes;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Level = oru::logging::ILogger::Level;
namespace fs = std::filesystem;

namespace {

// The curl processes whose parent is this test program.
int CurlChildren()
{
    int count = 0;
    const std::string parent = std::to_string(getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state, ppid;
        if (stat >> pid >> name >> state >> ppid && name == "(curl)" && ppid == parent)
            ++count;
    }
    return count;
}

class CurlDownloadTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        _shared = std::make_unique<Oru::Testing::TemporaryFolder>("oru-curl-servers");
        // The SFTP user reads the served folder by its absolute path.
        chmod(_shared->Path().c_str(), 0711);
        fs::create_directories(Served());
        chmod(Served().c_str(), 0755);
        std::ofstream(Served() / "a.brelo", std::ios::binary) << "served package";
        _https = std::make_unique<Oru::Testing::LoopbackHttpsServer>(Served(), _shared->Path() / "tls");
        // The SFTP server runs in a mount namespace of its own, with its user added.
        if (Oru::Testing::PrivateMountsUnavailable().empty())
            _sftp = std::make_unique<Oru::Testing::LoopbackSftpServer>(_shared->Path() / "sftp");
    }
    static void TearDownTestSuite()
    {
        _sftp.reset();
        _https.reset();
        _shared.reset();
    }
    static fs::path Served() { return _shared->Path() / "served"; }

    void SetUp() override
    {
        _oldError = std::cerr.rdbuf(error.rdbuf());
        fs::create_directories(Folder());
        std::ofstream(Folder() / "a.brelo", std::ios::binary) << "folder package";
        settings.sftpUser = QString::fromStdString(Oru::Testing::LoopbackSftpServer::User());
        settings.sftpPassword = QString::fromStdString(Oru::Testing::LoopbackSftpServer::Password());
        if (_sftp)
            settings.sftpHostKeySha256 = QString::fromStdString(_sftp->Pin());
        settings.httpsCaFile = QString::fromStdString(_https->CaFile().string());
    }
    void TearDown() override
    {
        std::cerr.rdbuf(_oldError);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    fs::path Folder() const { return folder.Path() / "usb"; }
    fs::path Downloaded() const { return folder.Path() / "brelo" / "download" / "a.brelo"; }
    DownloadMethodFactory& Factory()
    {
        _factory = std::make_unique<DownloadMethodFactory>(processes, files, loggers, downloads, settings);
        return *_factory;
    }
    bool Fetch(const std::string& uri) { return Factory().Create(QString::fromStdString(uri))->Download("a.brelo"); }
    std::string SftpSource() const { return _sftp->Url() + Served().string(); }
    std::string HttpsSource() const { return _https->Url(); }
    // Every log line of every logger.
    std::vector<std::string> AllMessages()
    {
        std::vector<std::string> all;
        for (const auto& name : loggers.Names()) {
            for (const auto& message : loggers.Get(name)->Messages())
                all.push_back(message);
        }
        return all;
    }

    Oru::Testing::TemporaryFolder folder{"oru-curl"};
    std::ostringstream error;
    Oru::Testing::RecordingLoggerFactory loggers;
    Oru::Testing::NullPendingTasks tasks;
    Oru::Wy::Qt::Core::ProcessFactory processes{tasks, loggers};
    Oru::Wy::Qt::Core::FileFactory files;
    Oru::Wy::Qt::Core::DirectoryFactory directories{files, loggers, processes};
    Oru::Brelo::DownloadDirectory downloads{directories, loggers, (folder.Path() / "brelo" / "download").string()};
    DownloadSettings settings;

    static std::unique_ptr<Oru::Testing::TemporaryFolder> _shared;
    static std::unique_ptr<Oru::Testing::LoopbackHttpsServer> _https;
    static std::unique_ptr<Oru::Testing::LoopbackSftpServer> _sftp;

private:
    std::unique_ptr<DownloadMethodFactory> _factory;
    std::streambuf* _oldError = nullptr;
};

std::unique_ptr<Oru::Testing::TemporaryFolder> CurlDownloadTest::_shared;
std::unique_ptr<Oru::Testing::LoopbackHttpsServer> CurlDownloadTest::_https;
std::unique_ptr<Oru::Testing::LoopbackSftpServer> CurlDownloadTest::_sftp;

// An unverified server accepted, or an error page kept as the package.
TEST_F(CurlDownloadTest, HttpsVerifiesTheServerAndKeepsNoErrorPage)
{
    EXPECT_TRUE(Fetch(HttpsSource()));
    EXPECT_EQ(ReadBytes(Downloaded()), "served package");

    settings.httpsCaFile.clear();
    EXPECT_FALSE(Fetch(HttpsSource()));
    EXPECT_FALSE(fs::exists(Downloaded()));

    settings.httpsCaFile = QString::fromStdString(_https->CaFile().string());
    EXPECT_FALSE(Fetch(HttpsSource() + "/missing-folder"));
    EXPECT_FALSE(fs::exists(Downloaded()));
}

// A login that fails, or a password that shows in a log line or on curl's command line.
TEST_F(CurlDownloadTest, SftpFetchesWithThePinAndThePassword)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    EXPECT_TRUE(Fetch(SftpSource()));
    EXPECT_EQ(ReadBytes(Downloaded()), "served package");
    bool started = false;
    for (const auto& message : AllMessages()) {
        EXPECT_THAT(message, Not(HasSubstr("s3cr")));
        started = started || message.rfind("Start curl ", 0) == 0;
    }
    EXPECT_TRUE(started);
}

// A host key that does not match accepted.
TEST_F(CurlDownloadTest, SftpRefusesAWrongPin)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    settings.sftpHostKeySha256 = QStringLiteral("AAAADz+UCERkPU/5lLrduT0Ubu2uxcbCq163E1wCo6Y");
    EXPECT_FALSE(Fetch(SftpSource()));
    EXPECT_FALSE(fs::exists(Downloaded()));
}

// Any host key accepted when nothing pins it.
TEST_F(CurlDownloadTest, SftpWithoutAnyHostKeyIsRefusedBeforeCurlRuns)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    settings.sftpHostKeySha256.clear();
    EXPECT_FALSE(Fetch(SftpSource()));
    EXPECT_EQ(loggers.Get("SftpDownloadMethod")->MessagesAt(Level::Error).size(), 1u);
    for (const auto& message : loggers.Get("Process")->Messages())
        EXPECT_THAT(message, Not(HasSubstr("Start curl")));
}

// A known-hosts file that curl never sees, or one whose key is not checked.
TEST_F(CurlDownloadTest, SftpChecksTheKnownHostsFile)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    settings.sftpHostKeySha256.clear();
    settings.sftpKnownHosts = QString::fromStdString((folder.Path() / "known_hosts").string());
    std::ofstream(folder.Path() / "known_hosts") << _sftp->KnownHostsLine();
    EXPECT_TRUE(Fetch(SftpSource()));
    EXPECT_EQ(ReadBytes(Downloaded()), "served package");

    std::ofstream(folder.Path() / "known_hosts", std::ios::trunc)
        << "[127.0.0.1]:" << _sftp->Port()
        << " ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIDsWnIgZ2H6dpsHD6VhzKBsPpGa7nu/rKclX9adiocMa\n";
    EXPECT_FALSE(Fetch(SftpSource()));
    EXPECT_FALSE(fs::exists(Downloaded()));
}

// The folder not tried after a failed source, or read although SFTP delivered.
TEST_F(CurlDownloadTest, ListFallsBackToTheFolderOnlyWhenSftpFails)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    Oru::Wy::Core::JsonList closed;
    closed.AppendString("sftp://127.0.0.1:" + std::to_string(Oru::Testing::FreeLoopbackPort()) + "/x");
    closed.AppendString("file://" + Folder().string());
    closed.AppendString("http://h/x");
    DownloadMethods first(loggers, Factory());
    first.Deserialize(closed);
    EXPECT_TRUE(first.Download("a.brelo"));
    EXPECT_EQ(ReadBytes(Downloaded()), "folder package");
    EXPECT_THAT(loggers.Get("DownloadMethods")->MessagesAt(Level::Debug), testing::ElementsAre("http is not supported"));

    Oru::Wy::Core::JsonList serving;
    serving.AppendString(SftpSource());
    serving.AppendString("file://" + Folder().string());
    DownloadMethods second(loggers, Factory());
    second.Deserialize(serving);
    EXPECT_TRUE(second.Download("a.brelo"));
    EXPECT_EQ(ReadBytes(Downloaded()), "served package");
}

// A hung curl left running, its partial file kept, or the next source's copy removed.
TEST_F(CurlDownloadTest, SilentServerTimesOutAndTheNextSourceDelivers)
{
    Oru::Testing::SilentListener silent;
    settings.downloadTimeoutMs = 1000;
    Oru::Wy::Core::JsonList uris;
    uris.AppendString("https://127.0.0.1:" + std::to_string(silent.Port()) + "/x");
    uris.AppendString(Folder().string());
    DownloadMethods methods(loggers, Factory());
    methods.Deserialize(uris);
    EXPECT_TRUE(methods.Download("a.brelo"));
    EXPECT_EQ(ReadBytes(Downloaded()), "folder package");
    EXPECT_EQ(CurlChildren(), 0);
    EXPECT_THAT(loggers.Get("Process")->MessagesAt(Level::Warning), testing::Contains("Process has timeout after 1000ms"));
}

} // namespace
