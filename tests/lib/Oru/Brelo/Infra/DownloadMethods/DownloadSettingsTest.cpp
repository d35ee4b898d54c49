// The download settings file: values, defaults, and files that are refused because others could read or change them.
#include "Oru/Brelo/Infra/DownloadMethods/DownloadSettings.h"

#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using Oru::Brelo::DownloadSettings;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Level = oru::logging::ILogger::Level;
namespace fs = std::filesystem;

namespace {

class DownloadSettingsTest : public ::testing::Test
{
protected:
    fs::path File() const { return folder.Path() / "brelo-sources.json"; }
    void Write(const std::string& text, unsigned int mode = 0600)
    {
        std::ofstream(File(), std::ios::trunc) << text;
        chmod(File().c_str(), mode);
    }
    DownloadSettings Read() { return DownloadSettings::Read(loggers, File().string()); }
    std::vector<std::string> Errors() { return loggers.Get("DownloadSettings")->MessagesAt(Level::Error); }

    Oru::Testing::TemporaryFolder folder{"oru-download-settings"};
    Oru::Testing::RecordingLoggerFactory loggers;
};

// A value read under the wrong key, or a default lost.
TEST_F(DownloadSettingsTest, ValuesAndDefaults)
{
    EXPECT_EQ(std::string(DownloadSettings::DefaultPath), "/usr/share/config/brelo-sources.json");
    Write("{\"sftpUser\":\"u\",\"sftpPassword\":\"p\",\"sftpKeyFile\":\"/k\",\"sftpHostKeySha256\":\"pin\","
          "\"sftpKnownHosts\":\"/kh\",\"httpsCaFile\":\"/ca\",\"downloadTimeoutMs\":1234}");
    const auto settings = Read();
    EXPECT_EQ(settings.sftpUser, "u");
    EXPECT_EQ(settings.sftpPassword, "p");
    EXPECT_EQ(settings.sftpKeyFile, "/k");
    EXPECT_EQ(settings.sftpHostKeySha256, "pin");
    EXPECT_EQ(settings.sftpKnownHosts, "/kh");
    EXPECT_EQ(settings.httpsCaFile, "/ca");
    EXPECT_EQ(settings.downloadTimeoutMs, 1234);
    EXPECT_THAT(Errors(), IsEmpty());

    Write("{\"sftpUser\":\"u\"}");
    EXPECT_EQ(Read().downloadTimeoutMs, 60000);
    EXPECT_TRUE(Read().sftpPassword.isEmpty());
}

// An installed default that the tool refuses to read, or one that trusts any SFTP host key.
TEST_F(DownloadSettingsTest, InstalledDefaultHoldsTheLoginAndTheKnownHostsFile)
{
    fs::copy_file(ORU_BRELO_DEFAULT_SOURCES, File());
    chmod(File().c_str(), 0600);
    const auto settings = Read();
    EXPECT_THAT(Errors(), IsEmpty());
    EXPECT_EQ(settings.sftpUser, "qndnlcqw");
    EXPECT_FALSE(settings.sftpPassword.isEmpty());
    EXPECT_EQ(settings.sftpKnownHosts, "/usr/share/config/brelo-known_hosts");
    EXPECT_TRUE(settings.sftpHostKeySha256.isEmpty());
    EXPECT_EQ(settings.downloadTimeoutMs, 60000);
}

struct BadCase
{
    const char* name;
    std::function<void(DownloadSettingsTest&)> arrange;
};

class BadSettingsTest : public DownloadSettingsTest, public ::testing::WithParamInterface<BadCase>
{
public:
    using DownloadSettingsTest::File;
    using DownloadSettingsTest::Write;
};

// A file that others can read or replace, a link, or malformed text taken for settings.
TEST_P(BadSettingsTest, FileIsIgnoredWithAnErrorNamingIt)
{
    GetParam().arrange(*this);
    const auto settings = Read();
    EXPECT_TRUE(settings.sftpUser.isEmpty());
    EXPECT_EQ(settings.downloadTimeoutMs, 60000);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr(File().string()));
}

constexpr const char* Good = "{\"sftpUser\":\"u\",\"sftpPassword\":\"p\"}";

INSTANTIATE_TEST_SUITE_P(
    Files, BadSettingsTest,
    ::testing::Values(
        BadCase{"Missing", [](DownloadSettingsTest&) {}},
        BadCase{"GroupReadable", [](DownloadSettingsTest& t) { static_cast<BadSettingsTest&>(t).Write(Good, 0640); }},
        BadCase{"OthersWritable", [](DownloadSettingsTest& t) { static_cast<BadSettingsTest&>(t).Write(Good, 0602); }},
        BadCase{"OtherOwner",
                [](DownloadSettingsTest& t) {
                    auto& s = static_cast<BadSettingsTest&>(t);
                    s.Write(Good);
                    ASSERT_EQ(chown(s.File().c_str(), geteuid() + 1, static_cast<gid_t>(-1)), 0);
                }},
        BadCase{"Link",
                [](DownloadSettingsTest& t) {
                    auto& s = static_cast<BadSettingsTest&>(t);
                    const fs::path real = s.File().parent_path() / "real.json";
                    std::ofstream(real) << Good;
                    chmod(real.c_str(), 0600);
                    fs::create_symlink(real, s.File());
                }},
        BadCase{"Folder", [](DownloadSettingsTest& t) { fs::create_directory(static_cast<BadSettingsTest&>(t).File()); }},
        BadCase{"NotJson", [](DownloadSettingsTest& t) { static_cast<BadSettingsTest&>(t).Write("{sftpUser"); }},
        BadCase{"List", [](DownloadSettingsTest& t) { static_cast<BadSettingsTest&>(t).Write("[1,2]"); }},
        BadCase{"NumberForText",
                [](DownloadSettingsTest& t) { static_cast<BadSettingsTest&>(t).Write("{\"sftpUser\":3}"); }},
        BadCase{"NegativeTimeOut",
                [](DownloadSettingsTest& t) {
                    static_cast<BadSettingsTest&>(t).Write("{\"sftpUser\":\"u\",\"downloadTimeoutMs\":-5}");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
