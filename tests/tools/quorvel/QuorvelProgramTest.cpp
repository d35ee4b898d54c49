// The test-pattern program quorvel under the QML probe: its images in order, swiping at both ends, the page dots, Escape; and the eleven images it compiles in.
#include "support/QmlProbe.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <sys/wait.h>

#include <string>

using Oru::Testing::QmlProbeRun;

namespace {

const char* const Images[] = {"mire",      "sharpness", "blacktest", "colorbands", "grayscale", "text",
                              "white",     "black",     "red",       "green",      "blue"};

std::string ImageUrl(int index)
{
    return std::string("qrc:/quorvel/images/") + Images[index] + ".png";
}

int ExitStatus(QmlProbeRun& run)
{
    const std::optional<int> status = run.Wait();
    if (!status || !WIFEXITED(*status))
        return -1000;
    return WEXITSTATUS(*status);
}

class QuorvelProgramTest : public ::testing::Test
{
protected:
    QuorvelProgramTest() : _folder("oru-quorvel"), _run(ORU_QUORVEL, {}, _folder.Path().string()) {}

    QmlProbeRun::Report FirstReport()
    {
        return _run.WaitFor([](const QmlProbeRun::Report& report) { return !report.empty(); });
    }

    Oru::Testing::TemporaryFolder _folder;
    QmlProbeRun _run;
};

} // namespace

// The dots lead to each page in the table's order, each image unscaled at 800 by 480, at most three loaded.
TEST_F(QuorvelProgramTest, ImagesInOrderThroughTheDots)
{
    QmlProbeRun::Report report = FirstReport();
    ASSERT_FALSE(report.empty()) << _run.Error();
    EXPECT_EQ("11", report["swipe.count"]);
    EXPECT_EQ("11", report["indicator.count"]);
    EXPECT_EQ("true", report["indicator.interactive"]);
    EXPECT_EQ("true", report["swipe.focus"]);
    for (int index = 0; index < 11; ++index) {
        report = _run.Click("dot" + std::to_string(index));
        const std::string image = "image" + std::to_string(index);
        EXPECT_EQ(std::to_string(index), report["swipe.currentIndex"]);
        EXPECT_EQ(ImageUrl(index), report[image + ".source"]);
        EXPECT_EQ("800", report[image + ".implicitWidth"]) << Images[index];
        EXPECT_EQ("480", report[image + ".implicitHeight"]) << Images[index];
        int active = 0;
        for (int page = 0; page < 11; ++page)
            active += report["loader" + std::to_string(page) + ".active"] == "true" ? 1 : 0;
        EXPECT_EQ(index == 0 || index == 10 ? 2 : 3, active) << "the current page and its neighbours";
    }
}

// Tapping the sixth dot shows the text sample.
TEST_F(QuorvelProgramTest, SixthDotShowsTheText)
{
    ASSERT_FALSE(FirstReport().empty()) << _run.Error();
    QmlProbeRun::Report report = _run.Click("dot5");
    EXPECT_EQ("5", report["swipe.currentIndex"]);
    EXPECT_EQ(ImageUrl(5), report["image5.source"]);
}

// Swiping moves one page; it stops at the first and at the last image.
TEST_F(QuorvelProgramTest, SwipingStopsAtBothEnds)
{
    ASSERT_FALSE(FirstReport().empty()) << _run.Error();
    EXPECT_EQ("0", _run.Drag("swipe", 600, 0)["swipe.currentIndex"]) << "no page before the first";
    EXPECT_EQ("1", _run.Drag("swipe", -600, 0)["swipe.currentIndex"]);
    QmlProbeRun::Report last = _run.Click("dot10");
    EXPECT_EQ("10", last["swipe.currentIndex"]);
    // The view moves to the page in its animation's time: a drag before it settled would start between pages.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ("10", _run.Drag("swipe", -600, 0)["swipe.currentIndex"]) << "no page after the last";
    EXPECT_EQ("9", _run.Drag("swipe", 600, 0)["swipe.currentIndex"]);
}

// Escape on any page ends with 0 and leaves exactly the clearing sequences on standard output.
TEST_F(QuorvelProgramTest, EscapeClearsTheTerminal)
{
    ASSERT_FALSE(FirstReport().empty()) << _run.Error();
    _run.Click("dot7");
    _run.Key("swipe", "Escape");
    EXPECT_EQ(0, ExitStatus(_run));
    EXPECT_EQ(std::string("\x1b[2J\x1b[1;1H"), _run.Output());
}

// "Quit" ends with 0 too.
TEST_F(QuorvelProgramTest, QuitButton)
{
    ASSERT_FALSE(FirstReport().empty()) << _run.Error();
    _run.Click("quit0");
    EXPECT_EQ(0, ExitStatus(_run)) << _run.Error();
    EXPECT_EQ(std::string("\x1b[2J\x1b[1;1H"), _run.Output());
}

// The drawn images: 800 by 480 PNGs; the solid ones opaque and exactly their colour.
TEST(QuorvelImagesTest, SizesAndSolidColours)
{
    for (const char* name : Images) {
        const QImage image(QString(ORU_QUORVEL_IMAGES) + "/" + name + ".png", "PNG");
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(800, image.width()) << name;
        EXPECT_EQ(480, image.height()) << name;
    }
    const struct
    {
        const char* name;
        QRgb colour;
    } solids[] = {{"white", 0xFFFFFFFF}, {"black", 0xFF000000}, {"red", 0xFFFF0000},
                  {"green", 0xFF00FF00}, {"blue", 0xFF0000FF}};
    for (const auto& solid : solids) {
        const QImage image =
            QImage(QString(ORU_QUORVEL_IMAGES) + "/" + solid.name + ".png").convertToFormat(QImage::Format_ARGB32);
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                wrong += image.pixel(x, y) != solid.colour ? 1 : 0;
        EXPECT_EQ(0, wrong) << solid.name;
    }
    // The grey ramp runs from black on the left to near white on the right.
    const QImage ramp(QString(ORU_QUORVEL_IMAGES) + "/grayscale.png");
    EXPECT_EQ(0, qGray(ramp.pixel(0, 240)));
    EXPECT_GT(qGray(ramp.pixel(799, 240)), 200);
    EXPECT_LT(qGray(ramp.pixel(799, 240)), 255);
}
