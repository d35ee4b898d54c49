// Download methods with stand-in processes and real folders: schemes, the ordered list, local copies, curl's command lines.
#include "Oru/Brelo/Infra/DownloadMethods/DownloadMethodFactory.h"
#include "Oru/Brelo/Infra/DownloadMethods/DownloadMethods.h"
#include "Oru/Brelo/Infra/DownloadMethods/DownloadSettings.h"
#include "Oru/Brelo/Infra/DownloadMethods/FileDownloadMethod.h"
#include "Oru/Brelo/Infra/DownloadMethods/HttpsDownloadMethod.h"
#include "Oru/Brelo/Infra/DownloadMethods/ProtocolNotSupportedException.h"
#include "Oru/Brelo/Infra/DownloadMethods/SftpDownloadMethod.h"
#include "Oru/Brelo/Infra/Packages/DownloadDirectory.h"
#include "Oru/Wy/Core/Serialization/Json/JsonList.h"
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"

#include "support/PackageArchives.h"
#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using Oru::Brelo::DownloadMethodFactory;
using Oru::Brelo::DownloadMethods;
using Oru::Brelo::DownloadSettings;
using Oru::Brelo::IDownloadMethod;
using Oru::Testing::FakeProcess;
using Oru::Testing::ReadBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Level = oru::logging::ILogger::Level;
namespace fs = std::filesystem;

namespace {

class DownloadMethodsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _oldError = std::cerr.rdbuf(error.rdbuf());
        fs::create_directories(Source());
        settings.sftpUser = QStringLiteral("panel");
        settings.sftpPassword = QStringLiteral("pa\"ss\\word");
        settings.sftpHostKeySha256 = QStringLiteral("pinpinpin");
    }
    void TearDown() override { std::cerr.rdbuf(_oldError); }

    fs::path Source() const { return folder.Path() / "usb stick"; }
    fs::path Downloaded(const std::string& name) const { return folder.Path() / "brelo" / "download" / name; }
    QString Q(const fs::path& path) const { return QString::fromStdString(path.string()); }
    void WriteText(const fs::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    DownloadMethodFactory& Factory()
    {
        if (!_factory)
            _factory = std::make_unique<DownloadMethodFactory>(processes, files, loggers, downloads, settings);
        return *_factory;
    }
    // The next Factory() takes the settings as they are then.
    void ResetFactory() { _factory.reset(); }
    // The stand-in process of the method made last.
    FakeProcess& LastProcess() { return *processes.created.back().process; }

    Oru::Testing::TemporaryFolder folder{"oru-downloads"};
    std::ostringstream error;
    Oru::Testing::RecordingLoggerFactory loggers;
    Oru::Testing::RecordingProcessFactory processes;
    Oru::Wy::Qt::Core::FileFactory files;
    Oru::Wy::Qt::Core::DirectoryFactory directories{files, loggers, processes};
    Oru::Brelo::DownloadDirectory downloads{directories, loggers, (folder.Path() / "brelo" / "download").string()};
    DownloadSettings settings;

private:
    std::unique_ptr<DownloadMethodFactory> _factory;
    std::streambuf* _oldError = nullptr;
};

struct SchemeCase
{
    const char* name;
    const char* uri;
    IDownloadMethod::Protocols protocol;
};

class SchemeTest : public DownloadMethodsTest, public ::testing::WithParamInterface<SchemeCase>
{
};

// A source taken for the wrong kind, or a plain path not taken as a folder.
TEST_P(SchemeTest, SchemeGivesTheProtocol)
{
    EXPECT_EQ(Factory().GetProtocol(GetParam().uri), GetParam().protocol);
}

INSTANTIATE_TEST_SUITE_P(
    Uris, SchemeTest,
    ::testing::Values(SchemeCase{"Sftp", "sftp://workstation:2223/oru-pmx-wyn", IDownloadMethod::Protocols::SFTP},
                      SchemeCase{"SftpInCapitals", "SFTP://workstation/x", IDownloadMethod::Protocols::SFTP},
                      SchemeCase{"Https", "https://server/packages", IDownloadMethod::Protocols::HTTPS},
                      SchemeCase{"File", "file:///media/sda1", IDownloadMethod::Protocols::FILE},
                      SchemeCase{"PlainPath", "/media/sdb1", IDownloadMethod::Protocols::FILE}),
    [](const auto& info) { return std::string(info.param.name); });

// An unsupported scheme accepted, or refused with another text.
TEST_F(DownloadMethodsTest, OtherSchemesAreNotSupported)
{
    try {
        Factory().Create("http://h/x");
        FAIL() << "no exception";
    } catch (const Oru::Brelo::ProtocolNotSupportedException& exception) {
        EXPECT_STREQ(exception.what(), "http is not supported");
    }
    EXPECT_THROW(Factory().Create("ftp://h/x"), Oru::Brelo::ProtocolNotSupportedException);
    EXPECT_NE(dynamic_cast<Oru::Brelo::SftpDownloadMethod*>(Factory().Create("SFTP://h/x").get()), nullptr);
    EXPECT_NE(dynamic_cast<Oru::Brelo::HttpsDownloadMethod*>(Factory().Create("https://h/x").get()), nullptr);
    EXPECT_NE(dynamic_cast<Oru::Brelo::FileDownloadMethod*>(Factory().Create("/media/sdb1").get()), nullptr);
}

// A skipped entry that stops the list, an entry lost, or a second call that replaces the first.
TEST_F(DownloadMethodsTest, DeserializeAppendsUsableEntriesInOrder)
{
    WriteText(Source() / "a.brelo", "from the folder");
    DownloadMethods methods(loggers, Factory());
    Oru::Wy::Core::JsonList uris;
    uris.AppendString("http://h/x");
    uris.AppendString("file://" + Source().string());
    methods.Deserialize(uris);
    EXPECT_THAT(loggers.Get("DownloadMethods")->MessagesAt(Level::Debug), ElementsAre("http is not supported"));
    EXPECT_TRUE(methods.Download("a.brelo"));
    EXPECT_EQ(ReadBytes(Downloaded("a.brelo")), "from the folder");

    Oru::Wy::Core::JsonList bad;
    bad.AppendString("sftp://127.0.0.1:1/x");
    bad.AppendInt32(3);
    EXPECT_ANY_THROW(methods.Deserialize(bad));
    // The folder comes first, so the SFTP method made before the failure is never asked.
    EXPECT_TRUE(methods.Download("a.brelo"));
    EXPECT_THAT(processes.created.back().process->executed, IsEmpty());
}

// An empty list that reports success.
TEST_F(DownloadMethodsTest, EmptyListFails)
{
    DownloadMethods methods(loggers, Factory());
    EXPECT_FALSE(methods.Download("a.brelo"));
}

// A later source asked after an earlier one delivered, or an earlier failure that ends the search.
TEST_F(DownloadMethodsTest, FirstDeliveringSourceWins)
{
    WriteText(Source() / "a.brelo", "from the folder");
    int sftpResult = 0;
    processes.prepare = [this, &sftpResult](FakeProcess& process) {
        process.onExecute = [this, &sftpResult](const QString&, const QStringList&) {
            WriteText(Downloaded("a.brelo"), "from sftp");
            return sftpResult;
        };
    };
    DownloadMethods methods(loggers, Factory());
    Oru::Wy::Core::JsonList uris;
    uris.AppendString("sftp://127.0.0.1:1/x");
    uris.AppendString(Source().string());
    methods.Deserialize(uris);

    sftpResult = 7;
    EXPECT_TRUE(methods.Download("a.brelo"));
    EXPECT_EQ(ReadBytes(Downloaded("a.brelo")), "from the folder");

    sftpResult = 0;
    fs::remove(Source() / "a.brelo");
    EXPECT_TRUE(methods.Download("a.brelo"));
    EXPECT_EQ(ReadBytes(Downloaded("a.brelo")), "from sftp");
    EXPECT_EQ(error.str(), "");
}

// A missing file without its Error line and standard-error text, or a copy that differs.
TEST_F(DownloadMethodsTest, FileMethodCopiesOrReportsTheMissingFile)
{
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7919 % 251);
    WriteText(Source() / "big.brelo", big);
    const auto method = Factory().Create(Q(Source()) + "/");
    EXPECT_TRUE(method->Download("big.brelo"));
    EXPECT_EQ(ReadBytes(Downloaded("big.brelo")), big);

    EXPECT_FALSE(method->Download("none.brelo"));
    const std::string text = "Fail to download file " + Source().string() + "//none.brelo : File not found";
    EXPECT_THAT(loggers.Get("FileDownloadMethod")->MessagesAt(Level::Error), ElementsAre(text));
    EXPECT_EQ(error.str(), text + "\n");
}

// A download folder that others can write into, used anyway.
TEST_F(DownloadMethodsTest, DownloadFolderMustBePrivate)
{
    WriteText(Source() / "a.brelo", "x");
    chmod(Downloaded("").c_str(), 0777);
    EXPECT_FALSE(Factory().Create(Q(Source()))->Download("a.brelo"));
    EXPECT_FALSE(Factory().Create("https://127.0.0.1:1/x")->Download("a.brelo"));
    EXPECT_FALSE(fs::exists(Downloaded("a.brelo")));
    EXPECT_THAT(LastProcess().executed, IsEmpty());
    EXPECT_EQ(loggers.Get("DownloadDirectory")->MessagesAt(Level::Error).size(), 2u);
}

// HTTPS without verification or without --fail, or the CA option missing when configured.
TEST_F(DownloadMethodsTest, HttpsCommandLine)
{
    const auto method = Factory().Create("https://server:8443/packages");
    processes.created.back().process->onExecute = [](const QString&, const QStringList&) { return 0; };
    EXPECT_FALSE(method->Download("a.brelo"));
    ASSERT_EQ(LastProcess().executed.size(), 1u);
    EXPECT_EQ(LastProcess().executed[0].program, "curl");
    EXPECT_EQ(LastProcess().executed[0].arguments,
              QStringList({"https://server:8443/packages/a.brelo", "-o", Q(Downloaded("a.brelo")), "--fail"}));
    EXPECT_EQ(processes.created.back().mode, Oru::Wy::Qt::Core::ProcessForwardOutputMode::Log);

    settings.httpsCaFile = QStringLiteral("/etc/ca.pem");
    ResetFactory();
    Factory().Create("https://server/p")->Download("a.brelo");
    EXPECT_EQ(LastProcess().executed[0].arguments,
              QStringList({"https://server/p/a.brelo", "-o", Q(Downloaded("a.brelo")), "--cacert", "/etc/ca.pem",
                           "--fail"}));
}

// The login on curl's command line, the host key unchecked, or a config that curl misreads.
TEST_F(DownloadMethodsTest, SftpCommandLineAndLogin)
{
    const auto method = Factory().Create("sftp://workstation:2223/oru-pmx-wyn");
    EXPECT_FALSE(method->Download("a.brelo"));
    ASSERT_EQ(LastProcess().executed.size(), 1u);
    EXPECT_EQ(LastProcess().executed[0].arguments,
              QStringList({"sftp://workstation:2223/oru-pmx-wyn/a.brelo", "-o", Q(Downloaded("a.brelo")),
                           "--hostpubsha256", "pinpinpin", "-K", "-"}));
    EXPECT_THAT(LastProcess().standardInputs, ElementsAre("user = \"panel:pa\\\"ss\\\\word\"\n"));

    settings.sftpKeyFile = QStringLiteral("/etc/key");
    ResetFactory();
    Factory().Create("sftp://someone:secret@workstation/x")->Download("a.brelo");
    EXPECT_EQ(LastProcess().executed[0].arguments,
              QStringList({"sftp://workstation/x/a.brelo", "-o", Q(Downloaded("a.brelo")), "--hostpubsha256",
                           "pinpinpin", "--key", "/etc/key", "-K", "-"}));
    EXPECT_THAT(LastProcess().standardInputs, ElementsAre("user = \"someone:secret\"\n"));
    for (const auto& message : loggers.Get("SftpDownloadMethod")->Messages())
        EXPECT_THAT(message, Not(HasSubstr("secret")));
}

struct RefusalCase
{
    const char* name;
    std::function<void(DownloadSettings&)> change;
    const char* text;
};

class SftpRefusalTest : public DownloadMethodsTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// curl started without a login or without any check of the host key.
TEST_P(SftpRefusalTest, SftpIsRefusedBeforeCurlRuns)
{
    GetParam().change(settings);
    const auto method = Factory().Create("sftp://workstation/x");
    EXPECT_FALSE(method->Download("a.brelo"));
    EXPECT_THAT(LastProcess().executed, IsEmpty());
    const auto errors = loggers.Get("SftpDownloadMethod")->MessagesAt(Level::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SftpRefusalTest,
    ::testing::Values(RefusalCase{"NoUser", [](DownloadSettings& s) { s.sftpUser.clear(); }, "no login configured"},
                      RefusalCase{"NoPasswordOrKey", [](DownloadSettings& s) { s.sftpPassword.clear(); },
                                  "no login configured"},
                      RefusalCase{"NoHostKey", [](DownloadSettings& s) { s.sftpHostKeySha256.clear(); },
                                  "no host key pin or known-hosts file configured"},
                      RefusalCase{"KnownHostsMissing",
                                  [](DownloadSettings& s) {
                                      s.sftpHostKeySha256.clear();
                                      s.sftpKnownHosts = QStringLiteral("/nonexistent/known_hosts");
                                  },
                                  "known-hosts file /nonexistent/known_hosts is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

// A known-hosts file that curl never sees, or a stale one kept after the setting changed.
TEST_F(DownloadMethodsTest, KnownHostsFileGoesIntoThePrivateCurlHome)
{
    settings.sftpHostKeySha256.clear();
    settings.sftpKnownHosts = Q(folder.Path() / "known");
    WriteText(folder.Path() / "known", "[127.0.0.1]:2223 ssh-ed25519 AAAA\n");
    Factory().Create("sftp://workstation/x")->Download("a.brelo");
    ASSERT_EQ(LastProcess().executed.size(), 1u);
    const fs::path curlHome = folder.Path() / "brelo" / "curl";
    EXPECT_EQ(ReadBytes(curlHome / ".ssh" / "known_hosts"), "[127.0.0.1]:2223 ssh-ed25519 AAAA\n");
    EXPECT_EQ(fs::status(curlHome).permissions() & fs::perms::all, fs::perms::owner_all);
}

// A stale copy that passes for a fresh one, a partial file kept, or a hung curl left running.
TEST_F(DownloadMethodsTest, FailedExternalDownloadLeavesNoFile)
{
    const auto method = Factory().Create("https://server/p");
    auto& process = LastProcess();
    WriteText(Downloaded("a.brelo"), "stale");
    process.onExecute = [](const QString&, const QStringList&) { return 0; };
    EXPECT_FALSE(method->Download("a.brelo"));
    EXPECT_FALSE(fs::exists(Downloaded("a.brelo")));
    EXPECT_THAT(loggers.Get("HttpsDownloadMethod")->MessagesAt(Level::Debug),
                ElementsAre("Failed to download https://server/p/a.brelo"));

    process.onExecute = [this, &process](const QString&, const QStringList&) {
        WriteText(Downloaded("a.brelo"), "partial");
        process.Start(QStringLiteral("curl"), {});
        return -1;
    };
    EXPECT_FALSE(method->Download("a.brelo"));
    EXPECT_FALSE(fs::exists(Downloaded("a.brelo")));
    EXPECT_FALSE(process.IsRunning());

    process.onExecute = [this](const QString&, const QStringList&) {
        WriteText(Downloaded("a.brelo"), "fresh");
        return 0;
    };
    EXPECT_TRUE(method->Download("a.brelo"));
    EXPECT_EQ(ReadBytes(Downloaded("a.brelo")), "fresh");
}

} // namespace
