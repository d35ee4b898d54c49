// The QML probe preloaded into a small QML window: its reports, a click found by object name or by text, keys into a named field.
#include "support/QmlProbe.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

using Oru::Testing::QmlProbeRun;

// The first report comes by itself; clicks reach the button by name and by its
// text; a key goes to the named field; line ends and backslashes survive; an
// unknown name changes nothing; a grab shows the window.
TEST(QmlProbeTest, ReportsClicksAndKeys)
{
    QmlProbeRun run(ORU_QML_PROBE_TARGET, {});
    ASSERT_TRUE(run.Started());
    QmlProbeRun::Report report = run.WaitFor([](const QmlProbeRun::Report& r) { return !r.empty(); });
    ASSERT_EQ("true", report["window.visible"]) << run.Error();
    EXPECT_EQ("Clicked 0", report["counter.text"]);
    EXPECT_EQ("one\ntwo\\three", report["lines.text"]);

    EXPECT_EQ("Clicked 1", run.Click("counter")["counter.text"]);
    EXPECT_EQ("Clicked 2", run.Click("Clicked 1")["counter.text"]) << "found by its text";
    EXPECT_EQ("Clicked 2", run.Click("nothing")["counter.text"]);

    run.Key("field", "A");
    report = run.Key("field", "B");
    EXPECT_EQ("AB", report["field.text"]);
    EXPECT_EQ("true", report["field.activeFocus"]);
    EXPECT_EQ("A", run.Key("field", "Backspace")["field.text"]) << "a named key";

    // The grab is the window's whole picture, button and all.
    const QImage grab = run.Grab();
    ASSERT_FALSE(grab.isNull());
    EXPECT_EQ(QSize(320, 240), grab.size());
    EXPECT_NE(grab.pixel(0, 0), grab.pixel(20, 15)) << "the button is not drawn";

    ASSERT_EQ(0, kill(run.Pid(), SIGTERM));
    const std::optional<int> status = run.Wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status));
}

// With mounts the program runs in a private mount namespace: a PrivateTmp laid
// over the temporary folder, where the probe's own folder lies, hides neither
// its reports, its commands nor its grabs, and the mount is the program's alone.
TEST(QmlProbeTest, ReportsFromInsidePrivateMounts)
{
    ORU_SKIP_WITHOUT_PRIVATE_MOUNTS();
    Oru::Testing::PrivateTmp tmp("oru-qml-probe-tmp");
    std::ofstream(tmp / "marker") << "inside";
    QmlProbeRun run(ORU_QML_PROBE_TARGET, {}, "", {tmp.Mount()});
    ASSERT_TRUE(run.Started());
    QmlProbeRun::Report report = run.WaitFor([](const QmlProbeRun::Report& r) { return !r.empty(); });
    ASSERT_EQ("true", report["window.visible"]) << run.Error();
    EXPECT_EQ("Clicked 1", run.Click("counter")["counter.text"]);
    EXPECT_EQ(QSize(320, 240), run.Grab().size()) << "the grab lands in the probe's folder";

    std::ifstream marker("/proc/" + std::to_string(run.Pid()) + "/root/tmp/marker");
    std::string seen;
    std::getline(marker, seen);
    EXPECT_EQ("inside", seen) << "the program sees the mounted folder";
    EXPECT_FALSE(std::filesystem::exists("/tmp/marker")) << "the test does not";

    ASSERT_EQ(0, kill(run.Pid(), SIGTERM));
    const std::optional<int> status = run.Wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status)) << run.Error();
}
