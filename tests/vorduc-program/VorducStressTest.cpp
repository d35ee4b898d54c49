// The interactive program under load: the readers call the handlers of six modules at once while the hot-plug callback runs for modules unplugged and plugged again, ended by RETURN and by SIGTERM.
#include "VorducRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace Oru::Testing {
namespace {

using namespace std::chrono_literals;

class VorducStressTest : public ::testing::Test
{
protected:
    void SetUp() override { ORU_SKIP_WITHOUT_PRIVATE_MOUNTS(); }

    // Keys, turns, lever moves and replugs on all modules (A, B, C, D, E, F: 1 to 6) for a while.
    void Load()
    {
        run.Start({"-interactive", "-f:10"}, "A,B,C,D,E,F");
        for (int module = 1; module <= 6; ++module)
            ASSERT_TRUE(run.WaitStarted(module, 10)) << "module " << module << "\n" << run.Ending(std::nullopt);
        // Keys that every module has, none of which clears or changes a layout.
        const int keys[] = {8, 9, 10, 5, 6};
        const auto until = VorducRun::Clock::now() + 1500ms;
        for (int round = 0; VorducRun::Clock::now() < until; ++round) {
            const int module = 1 + round % 6;
            const int key = keys[round % 5];
            run.Fifo("press " + std::to_string(module) + " " + std::to_string(key));
            run.Fifo("turn 4 " + std::to_string(round % 2 == 0 ? 2 : -1));
            run.Fifo("lever 3 " + std::to_string(round % 256));
            run.Fifo("release " + std::to_string(module) + " " + std::to_string(key));
            // Modules 2 to 6 in turn leave for a few rounds and come back.
            const std::string replugged = std::to_string(2 + (round / 10) % 5);
            if (round % 10 == 3)
                run.Fifo("unplug " + replugged);
            if (round % 10 == 6)
                run.Fifo("plug " + replugged);
            std::this_thread::sleep_for(2ms);
        }
        for (int module = 2; module <= 6; ++module)
            run.Fifo("plug " + std::to_string(module));
        // The A module, which stayed, still answers a key with its LED (stand-in
        // key 5 is its key 8, the first LED of its group).
        const std::size_t before = run.ReportsOf(1, "00 01 24 28 28 28").size();
        run.Fifo("press 1 5");
        ASSERT_TRUE(run.WaitForReport(1, "00 01 24 28 28 28", before + 1)) << run.Ending(std::nullopt);
    }

    // The handlers' lines, flushed by the stop.
    void CheckOutput()
    {
        EXPECT_NE(std::string::npos, run.Output().find("Elapsed: ")) << run.Output();
        EXPECT_NE(std::string::npos, run.Output().find("Icons Layout 0 Legacy Default\n")) << run.Output();
    }

    VorducRun run{"vorduc-stress"};
};

TEST_F(VorducStressTest, HandlersAndReplugsEndedByReturn)
{
    Load();
    run.Keys("\n");
    const std::optional<int> status = run.Finish(20s);
    ASSERT_TRUE(VorducRun::Exited(status, 0)) << run.Ending(status);
    CheckOutput();
}

TEST_F(VorducStressTest, HandlersAndReplugsEndedBySigterm)
{
    Load();
    ASSERT_EQ(0, kill(run.Pid(), SIGTERM));
    const std::optional<int> status = run.Finish(20s);
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << run.Ending(status);
    CheckOutput();
}

} // namespace
} // namespace Oru::Testing
