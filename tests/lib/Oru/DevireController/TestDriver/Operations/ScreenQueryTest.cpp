// The screen routes on a loopback server over the stand-in frame buffer and a private screenshot folder: captures, numbered saves, files, refused names and links.
#include "Oru/DevireController/TestDriver/Operations/ScreenQuery.h"

#include "support/FakeFileQuery.h"
#include "support/FakeFrameBuffer.h"
#include "support/RouteAnswers.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"
#include "support/WebServerUnderTest.h"

#include <json/json.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Oru::Testing::HttpAnswer;
using Oru::Testing::ReadFile;
namespace fs = std::filesystem;

const std::string Refused = "Screen file names stay in the screenshot folder: ";

// The three bytes that binary answers carry after the file.
std::string Answered(const std::string& file)
{
    return file + std::string("\r\n\0", 3);
}

// The folder's entries, for checks that nothing else was left behind.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The device is a regular file of one 800 × 480 screen at 32 bits that the
// stand-in's ioctl describes; the screenshot folder is the test's own.
class ScreenQueryTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        std::ofstream(device, std::ios::binary) << std::string(800 * 480 * 4, '\x40');
        setenv("FRAMEBUFFER", device.c_str(), 1);
        fs::create_directory(screenshots);
        screen.AddRoutes(*s.server, "/screen");
    }
    void TearDown() override
    {
        screen.Remove(*s.server, "/screen");
        SharedWebServerTest::TearDown();
    }

    HttpAnswer Post(const std::string& uri) const
    {
        return Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(s.Port(), "POST", uri));
    }

    Oru::Testing::TemporaryFolder folder{"screen-query"};
    const fs::path device = folder.Path() / "fb0";
    const fs::path screenshots = folder.Path() / "screenshot";
    Oru::Testing::FakeFileQuery files{screenshots.string()};
    ScreenQuery screen{&s.logger, s.factory, files, "01", ".jpg"};
};

// Threads: its test saves from several threads at once.
using ScreenQueryThreadsTest = ScreenQueryTest;

} // namespace

TEST(ScreenQueryContentTypeTest, ByExactExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/screenshot/01.jpg", "image/jpeg"}, {"a.jpeg", "image/jpeg"}, {"a.png", "image/png"},
        {"a.bmp", "image/bmp"},                   {"a.JPG", "application/octet-stream"},
        {"shot", "application/octet-stream"},     {"shot.", "application/octet-stream"},
        {"a.png/b", "application/octet-stream"},  {"a.raw", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(type, ContentType(path)) << path;
}

TEST_F(ScreenQueryTest, FilePaths)
{
    const std::string base = screenshots.string() + "/";
    EXPECT_EQ(base + "01.jpg", screen.FilePath(""));
    EXPECT_EQ(base + "shot.png", screen.FilePath("shot.png"));
    EXPECT_EQ(base + "shot.jpg", screen.FilePath("shot"));
    EXPECT_EQ(base + "sub/shot.jpg", screen.FilePath("sub/shot"));
    EXPECT_EQ(base + "a.b/shot.jpg", screen.FilePath("a.b/shot"));
    EXPECT_EQ(base + "image3.jpg", screen.FilePath("", 3));
    EXPECT_EQ(base + "shot3.jpg", screen.FilePath("shot", 3));
    EXPECT_EQ(base + "shot.png1", screen.FilePath("shot.png", 1));
}

TEST_F(ScreenQueryTest, Properties)
{
    const HttpAnswer answer = s.GetAnswer("/screen/properties");
    EXPECT_EQ("application/json", Oru::Testing::ContentType(answer));
    EXPECT_EQ("{\n\"_type\": \"screen\",\n\"width\": 800,\n\"height\": 480,\n\"bpp\": 32\n}\n", answer.body);
}

// A capture is stored under the name (the default "01", the extension
// added when missing) and answered with the type of its extension.
TEST_F(ScreenQueryTest, Captures)
{
    struct Case
    {
        const char* uri;
        const char* file;
        const char* type;
        std::string magic;
    };
    const Case cases[] = {
        {"/screen", "01.jpg", "image/jpeg", "\xFF\xD8"},
        {"/screen/content", "01.jpg", "image/jpeg", "\xFF\xD8"},
        {"/screen?shot.png", "shot.png", "image/png", "\x89PNG"},
        {"/screen/content?shot", "shot.jpg", "image/jpeg", "\xFF\xD8"},
        {"/screen?shot.bmp", "shot.bmp", "image/bmp", "BM"},
    };
    for (const Case& c : cases) {
        const HttpAnswer answer = s.GetAnswer(c.uri);
        EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << c.uri;
        EXPECT_EQ(c.type, Oru::Testing::ContentType(answer)) << c.uri;
        const std::string stored = ReadFile(screenshots / c.file);
        EXPECT_EQ(0u, stored.rfind(c.magic, 0)) << c.uri;
        EXPECT_EQ(Answered(stored), answer.body) << c.uri;
    }
    EXPECT_EQ((std::vector<std::string>{"01.jpg", "shot.bmp", "shot.jpg", "shot.png"}), Entries(screenshots));
    EXPECT_EQ(0, screen.Index());
}

// Saves are numbered from 1; the file route without a name answers the latest.
TEST_F(ScreenQueryTest, NumberedSaves)
{
    const HttpAnswer missing = s.GetAnswer("/screen/file");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", missing.statusLine);
    EXPECT_THAT(Oru::Testing::ErrorMessage(missing), ::testing::HasSubstr("image0.jpg"));
    for (int n = 1; n <= 3; ++n) {
        const HttpAnswer saved = Post("/screen/save");
        EXPECT_EQ("text/plain", Oru::Testing::ContentType(saved));
        EXPECT_EQ("OK", saved.body);
    }
    const HttpAnswer latest = s.GetAnswer("/screen/file");
    EXPECT_EQ("image/jpeg", Oru::Testing::ContentType(latest));
    EXPECT_EQ(Answered(ReadFile(screenshots / "image3.jpg")), latest.body);
    // A named save is numbered too; the file route then asks for image4.jpg.
    EXPECT_EQ("OK", Post("/screen/save?shot").body);
    EXPECT_EQ((std::vector<std::string>{"image1.jpg", "image2.jpg", "image3.jpg", "shot4.jpg"}), Entries(screenshots));
    EXPECT_THAT(Oru::Testing::ErrorMessage(s.GetAnswer("/screen/file")), ::testing::HasSubstr("image4.jpg"));
}

// A name that carries an extension is numbered after it, which no writer
// serves; the number is used up all the same and nothing is left behind.
TEST_F(ScreenQueryTest, SaveWithAnExtensionFails)
{
    const HttpAnswer answer = Post("/screen/save?x.png");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine);
    EXPECT_EQ("PreCondition output", Oru::Testing::ErrorMessage(answer));
    EXPECT_EQ(1, screen.Index());
    EXPECT_TRUE(Entries(screenshots).empty());
    EXPECT_EQ("OK", Post("/screen/save").body);
    EXPECT_EQ((std::vector<std::string>{"image2.jpg"}), Entries(screenshots));
}

// A named file is answered as it is, typed by its extension: no extension is added.
TEST_F(ScreenQueryTest, FileByName)
{
    std::ofstream(screenshots / "shot") << "raw bytes";
    std::ofstream(screenshots / "a.JPG") << "jpeg?";
    const HttpAnswer shot = s.GetAnswer("/screen/file?shot");
    EXPECT_EQ("application/octet-stream", Oru::Testing::ContentType(shot));
    EXPECT_EQ(Answered("raw bytes"), shot.body);
    EXPECT_EQ("application/octet-stream", Oru::Testing::ContentType(s.GetAnswer("/screen/file?a.JPG")));
    fs::create_directory(screenshots / "sub");
    std::ofstream(screenshots / "sub" / "x.png") << "png";
    EXPECT_EQ(Answered("png"), s.GetAnswer("/screen/file?sub%2Fx.png").body);
}

// Names that leave the folder are refused before any file is touched.
TEST_F(ScreenQueryTest, NamesOutsideTheFolderAreRefused)
{
    for (const std::string name : {"../x.jpg", "%2Fetc%2Fpasswd", "a/../../x", "..", "sub/..", "a%00b"}) {
        for (const std::string uri : {"/screen?", "/screen/file?", "/screen/content?"}) {
            const HttpAnswer answer = s.GetAnswer(uri + name);
            EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << uri << name;
            EXPECT_THAT(Oru::Testing::ErrorMessage(answer), ::testing::HasSubstr(Refused)) << uri << name;
        }
        EXPECT_THAT(Oru::Testing::ErrorMessage(Post("/screen/save?" + name)), ::testing::HasSubstr(Refused)) << name;
    }
    EXPECT_TRUE(Entries(screenshots).empty());
    EXPECT_EQ(0, screen.Index());
}

// A link in the folder is never followed: reading it fails, and a capture
// under its name replaces the link, not its target.
TEST_F(ScreenQueryTest, LinksAreNotFollowed)
{
    const fs::path outside = folder.Path() / "outside";
    fs::create_directory(outside);
    std::ofstream(outside / "secret.jpg") << "secret";
    fs::create_symlink(outside / "secret.jpg", screenshots / "link.jpg");
    fs::create_directory_symlink(outside, screenshots / "sub");

    EXPECT_EQ("HTTP/1.1 400 Bad Request", s.GetAnswer("/screen/file?link.jpg").statusLine);
    EXPECT_EQ("HTTP/1.1 400 Bad Request", s.GetAnswer("/screen/file?sub/secret.jpg").statusLine);
    EXPECT_EQ("HTTP/1.1 400 Bad Request", s.GetAnswer("/screen?sub/secret.jpg").statusLine);
    EXPECT_EQ("HTTP/1.1 200 OK", s.GetAnswer("/screen?link.jpg").statusLine);
    EXPECT_FALSE(fs::is_symlink(screenshots / "link.jpg"));
    EXPECT_EQ("secret", ReadFile(outside / "secret.jpg"));
}

// A folder that is a link, belongs to another user or is missing is refused.
TEST_F(ScreenQueryTest, FolderMustBeTheUsersOwn)
{
    const fs::path real = folder.Path() / "real";
    fs::create_directory(real);
    fs::create_directory_symlink(real, folder.Path() / "linked");
    const fs::path foreign = folder.Path() / "foreign";
    fs::create_directory(foreign);
    // As root a folder of another user is made; otherwise the root's own /usr is one.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(0, chown(foreign.c_str(), 4321, 4321));
    }
    const std::pair<fs::path, std::string> cases[] = {
        {folder.Path() / "linked", "Cannot open the screenshot folder"},
        {root ? foreign : fs::path("/usr"), "The screenshot folder belongs to another user"},
        {folder.Path() / "missing", "Cannot open the screenshot folder"},
    };
    for (const auto& [path, message] : cases) {
        files.SetDirectory(path.string());
        for (const char* uri : {"/screen", "/screen/file?x.jpg"}) {
            const HttpAnswer answer = s.GetAnswer(uri);
            EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << path << uri;
            EXPECT_THAT(Oru::Testing::ErrorMessage(answer), ::testing::HasSubstr(message)) << path << uri;
        }
    }
    EXPECT_TRUE(Entries(real).empty());
    EXPECT_TRUE(Entries(foreign).empty());
}

TEST_F(ScreenQueryTest, DeviceThatDoesNotOpenFailsTheRequest)
{
    setenv("FRAMEBUFFER", (folder.Path() / "no-device").c_str(), 1);
    const HttpAnswer answer = s.GetAnswer("/screen/properties");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine);
    // The open's cause, not the Bad file descriptor of the screen request after it.
    EXPECT_EQ("open " + (folder.Path() / "no-device").string() + ": No such file or directory",
              Oru::Testing::ErrorMessage(answer));
}

TEST_F(ScreenQueryTest, RemoveWithdrawsTheRoutes)
{
    screen.Remove(*s.server, "/screen");
    for (const char* uri : {"/screen/properties", "/screen/file", "/screen/content", "/screen", "/screen/save"})
        EXPECT_FALSE(s.server->HasUri(uri)) << uri;
    screen.AddRoutes(*s.server, "/screen");
}

// Saves on several workers at once open the device once and each draw a number of their own.
TEST_F(ScreenQueryThreadsTest, ConcurrentSavesGetDistinctNumbers)
{
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c)
        clients.emplace_back([this] {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ("OK", Post("/screen/save").body);
        });
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(12, screen.Index());
    std::vector<std::string> expected;
    for (int n = 1; n <= 12; ++n)
        expected.push_back("image" + std::to_string(n) + ".jpg");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, Entries(screenshots));
}
