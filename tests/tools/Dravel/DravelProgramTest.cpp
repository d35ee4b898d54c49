// The viewer Dravel as a child process in an empty working folder, under the QML probe: usage and parse errors, the images page, a single image, a list file and a web page.
#include "support/QmlProbe.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QtGlobal>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>

using Oru::Testing::QmlProbeRun;

namespace {

const std::string Usage = std::string("Qt : ") + QT_VERSION_STR + ".0\n" +
                          "usage:\n  Dravel file.html\n  Dravel image.jpg/png\n  Dravel dir\n  Dravel dir/Clip_*\n";

// An empty working folder; the program searches it only while /media/DESIGN does not exist.
class DravelProgramTest : public ::testing::Test
{
protected:
    DravelProgramTest() : _folder("oru-dravel") {}

    void SetUp() override
    {
        if (std::filesystem::exists("/media/DESIGN"))
            GTEST_SKIP() << "/media/DESIGN exists: the viewer would show it instead of the working folder";
    }

    std::string Path(const std::string& relative = "") const { return (_folder.Path() / relative).string(); }

    // A copy of one of the test-pattern images (800 by 480 PNG) under the working folder.
    void Image(const std::string& relative, const char* source = "red.png")
    {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        std::filesystem::copy_file(std::filesystem::path(ORU_QUORVEL_IMAGES) / source, Path(relative));
    }
    void Text(const std::string& relative, const std::string& contents)
    {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        std::ofstream(Path(relative)) << contents;
    }

    static int ExitStatus(QmlProbeRun& run)
    {
        const std::optional<int> status = run.Wait();
        if (!status || !WIFEXITED(*status))
            return -1000;
        return WEXITSTATUS(*status);
    }

    static QmlProbeRun::Report FirstReport(QmlProbeRun& run)
    {
        return run.WaitFor([](const QmlProbeRun::Report& report) { return !report.empty(); });
    }

    std::unique_ptr<QmlProbeRun> Start(const std::vector<std::string>& words)
    {
        return std::make_unique<QmlProbeRun>(ORU_DRAVEL, words, Path());
    }

private:
    Oru::Testing::TemporaryFolder _folder;
};

} // namespace

// Nothing to show: the version line and usage, with "File not found …" first when there were arguments; status 255.
TEST_F(DravelProgramTest, NothingToShow)
{
    const struct
    {
        std::vector<std::string> words;
        std::string before;
    } cases[] = {
        {{}, ""},
        {{"missing.png"}, "File not found missing.png\n"},
        {{"--mouse", "on"}, "File not found in " + Path().substr(0, Path().size() - 1) + "\n"},
        {{"nowhere"}, "File not found nowhere\n"},
    };
    for (const auto& entry : cases) {
        auto run = Start(entry.words);
        ASSERT_TRUE(run->Started());
        EXPECT_EQ(255, ExitStatus(*run));
        EXPECT_EQ(entry.before + Usage, run->Error());
        EXPECT_EQ("", run->Output());
        EXPECT_TRUE(run->Read().empty()) << "no window";
    }
}

// Unknown options, "-touch" and a missing value: the parser's error, status 1, before any window exists.
TEST_F(DravelProgramTest, ParseErrors)
{
    Image("images/a.png");
    const struct
    {
        std::vector<std::string> words;
        std::string error;
    } cases[] = {
        {{"--bogus"}, "Unknown option 'bogus'.\n"},
        {{"-touch", "images"}, "Unknown options: t, o, u, c, h.\n"},
        {{"--mouse"}, "Missing value after '--mouse'.\n"},
    };
    for (const auto& entry : cases) {
        auto run = Start(entry.words);
        EXPECT_EQ(1, ExitStatus(*run));
        EXPECT_EQ(entry.error, run->Error());
        EXPECT_TRUE(run->Read().empty()) << "no window";
    }
}

// Five images and two thumbnails: five pages, at most three loaded, "Quit" ends with 0.
TEST_F(DravelProgramTest, ImagesPage)
{
    for (const char* name : {"1.png", "2.png", "3.png", "4.jpg", "5.png", "thumb_1.png", "thumb_2.png"})
        Image(std::string("clips/") + name);
    auto run = Start({"clips"});
    QmlProbeRun::Report report = FirstReport(*run);
    ASSERT_FALSE(report.empty()) << run->Error();
    EXPECT_EQ("images:5 thumbs:2\nLoading screen qrc:///qml/images.qml\n", run->Output()) << "flushed before the loop";
    EXPECT_EQ("5", report["swipe.count"]);
    EXPECT_EQ("0", report["swipe.currentIndex"]);
    int active = 0;
    for (int index = 0; index < 5; ++index)
        active += report["loader" + std::to_string(index)+ ".active"] == "true" ? 1 : 0;
    EXPECT_EQ(2, active) << "the first page and its neighbour";
    EXPECT_EQ("800", report["image0.implicitWidth"]);
    EXPECT_EQ("480", report["image0.implicitHeight"]);

    report = run->Drag("swipe", -600, 0);
    EXPECT_EQ("1", report["swipe.currentIndex"]);
    active = 0;
    for (int index = 0; index < 5; ++index)
        active += report["loader" + std::to_string(index)+ ".active"] == "true" ? 1 : 0;
    EXPECT_EQ(3, active) << "the current page and both neighbours";

    run->Click("quit");
    EXPECT_EQ(0, ExitStatus(*run));
}

// Escape ends the images page with 0; a folder of only thumbnails shows them as the images.
TEST_F(DravelProgramTest, ThumbnailsOnlyAndEscape)
{
    Image("shots/thumb_a.png");
    Image("shots/thumb_b.png");
    auto run = Start({"shots"});
    QmlProbeRun::Report report = FirstReport(*run);
    ASSERT_FALSE(report.empty()) << run->Error();
    EXPECT_EQ("images:2 thumbs:2\nLoading screen qrc:///qml/images.qml\n", run->Output());
    EXPECT_EQ("2", report["swipe.count"]);
    run->Key("page", "Escape");
    EXPECT_EQ(0, ExitStatus(*run));
}

// One image: the image page with it, unscaled; Escape ends with 0.
TEST_F(DravelProgramTest, SingleImage)
{
    Image("one.png", "green.png");
    auto run = Start({"one.png", "--mouse", "on"});
    QmlProbeRun::Report report = FirstReport(*run);
    ASSERT_FALSE(report.empty()) << run->Error();
    EXPECT_EQ("Loading file://" + Path("one.png") + "\nLoading screen qrc:///qml/image.qml\n", run->Output());
    EXPECT_EQ("file://" + Path("one.png"), report["image.source"]);
    EXPECT_EQ("800", report["image.implicitWidth"]);
    EXPECT_EQ("Quit", report["quit.text"]);
    run->Key("page", "Escape");
    EXPECT_EQ(0, ExitStatus(*run));
}

// A list file relative to the working folder: its images, in its order.
TEST_F(DravelProgramTest, ListFile)
{
    Image("show/b.png");
    Image("show/a.png");
    Text("show/list.txt", "b\na.png\nmissing\n");
    auto run = Start({"show/list.txt"});
    QmlProbeRun::Report report = FirstReport(*run);
    ASSERT_FALSE(report.empty()) << run->Error();
    EXPECT_EQ("images:2 thumbs:0\nLoading screen qrc:///qml/images.qml\n", run->Output());
    EXPECT_EQ("file://" + Path("show/b.png"), report["image0.source"]);
    EXPECT_EQ("file://" + Path("show/a.png"), report["image1.source"]);
    run->Click("Quit");
    EXPECT_EQ(0, ExitStatus(*run));
}

// Special files are never opened: a list file that links to /dev/zero (which grew the
// viewer without end), a FIFO as the list file or as the image (which blocked it for
// good) each give one line naming the file, then the viewer ends as for a missing file.
TEST_F(DravelProgramTest, SpecialFilesAreNeverOpened)
{
    std::filesystem::create_directories(Path("show"));
    std::filesystem::create_symlink("/dev/zero", Path("show/zero-list.txt"));
    ASSERT_EQ(0, mkfifo(Path("show/fifo-list.txt").c_str(), 0600));
    ASSERT_EQ(0, mkfifo(Path("show/fifo.png").c_str(), 0600));
    const struct
    {
        std::string argument;
        std::string problem;
    } cases[] = {
        {"show/zero-list.txt", "List file " + Path("show/zero-list.txt") + " : not a regular file\n"},
        {"show/fifo-list.txt", "List file " + Path("show/fifo-list.txt") + " : not a regular file\n"},
        {"show/fifo.png", "File " + Path("show/fifo.png") + " : not a regular file\n"},
    };
    for (const auto& entry : cases) {
        auto run = Start({entry.argument});
        ASSERT_TRUE(run->Started());
        EXPECT_EQ(255, ExitStatus(*run)) << entry.argument;
        EXPECT_EQ(entry.problem + "File not found " + entry.argument + "\n" + Usage, run->Error());
    }
}

// A series keeps at most three images loaded, whatever its length: 300 images take about
// what 3 take (each image of the series once cost 0.6 MB more, 175 MB for 300).
TEST_F(DravelProgramTest, SeriesMemoryDoesNotGrowWithItsLength)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed memory in quarantine: the peak tells nothing of what the viewer keeps";
#endif
    const auto peakKb = [this](int images) {
        const std::string folder = "series" + std::to_string(images);
        for (int index = 0; index < images; ++index)
            Image(folder + "/" + std::to_string(index) + ".png");
        auto run = Start({folder});
        const QmlProbeRun::Report report = FirstReport(*run);
        EXPECT_EQ(std::to_string(images), report.count("swipe.count") ? report.at("swipe.count") : "") << run->Error();
        // Once the first pages have loaded.
        run->Drag("swipe", -600, 0);
        std::ifstream status("/proc/" + std::to_string(run->Pid()) + "/status");
        std::string line;
        long peak = -1;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0)
                peak = std::stol(line.substr(6));
        }
        run->Click("quit");
        EXPECT_EQ(0, ExitStatus(*run));
        return peak;
    };
    const long few = peakKb(3);
    const long many = peakKb(300);
    ASSERT_GT(few, 0);
    ASSERT_GT(many, 0);
    // Ten decoded 800 by 480 images would take 15 MB; the series' own entries stay well below.
    EXPECT_LT(many - few, 24 * 1024) << "3 images: " << few << " kB, 300 images: " << many << " kB";
}

// A folder holding index.HTML with a green block and a script line: the page's URL, the
// "+arm" variant of the web page, the block drawn in the window and the script's console
// line on standard error. WebEngine refuses to run as root with its sandbox on: the test
// turns the sandbox off, as a user who starts the viewer as root must.
TEST_F(DravelProgramTest, WebPageIsDrawnAndItsScriptRuns)
{
    Text("site/index.HTML",
         "<html><body style=\"margin: 0; background: #ffffff\">\n"
         "<div style=\"position: absolute; left: 100px; top: 80px; width: 200px; height: 120px; "
         "background: #00c000\"></div>\n"
         "<script>console.log(\"page script ran\");</script>\n"
         "</body></html>\n");
    auto run = std::make_unique<QmlProbeRun>(ORU_DRAVEL, std::vector<std::string>{"site"}, Path(),
                                             std::vector<Oru::Testing::BindMount>{},
                                             std::vector<std::string>{"QTWEBENGINE_DISABLE_SANDBOX=1"});
    ASSERT_TRUE(run->Started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto waitFor = [&](const std::function<bool()>& done) {
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    };
    const std::string expected =
        "Loading file://" + Path("site/index.HTML") + "\nLoading screen qrc:///qml/+arm/web.qml\n";
    EXPECT_TRUE(waitFor([&] { return run->Output().size() >= expected.size(); }));
    EXPECT_EQ(expected, run->Output().substr(0, expected.size()));
    EXPECT_TRUE(waitFor([&] { return run->Error().find("js: page script ran\n") != std::string::npos; }))
        << run->Error();

    // The block's middle and a point beside it, once the page shows.
    QImage grab;
    const auto shown = [&] {
        grab = run->Grab();
        return !grab.isNull() && grab.pixelColor(200, 140) == QColor(0x00, 0xc0, 0x00);
    };
    EXPECT_TRUE(waitFor(shown)) << "the block is not drawn; the middle shows "
                                << (grab.isNull() ? std::string("no grab") : grab.pixelColor(200, 140).name().toStdString());
    if (!grab.isNull()) {
        EXPECT_EQ(QSize(800, 480), grab.size());
        EXPECT_EQ(QColor(0xff, 0xff, 0xff), grab.pixelColor(400, 140)) << "the page's background";
        EXPECT_EQ(QColor(0x00, 0xc0, 0x00), grab.pixelColor(101, 81)) << "the block's corner";
    }
    EXPECT_FALSE(run->Wait(std::chrono::milliseconds(0)).has_value()) << run->Error();
    // The web view's helper processes run in the program's process group.
    kill(-run->Pid(), SIGKILL);
}
