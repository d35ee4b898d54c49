// Skivel and Tarnwick over the module's real flash feature and command transaction to a simulated module's flash.
#include "Skivel/ProgressFile.h"
#include "Skivel/Skivel.h"
#include "Skivel/SkivelProgress.h"
#include "Tarnwick/Tarnwick.h"

#include "Oru/DevireController/Tessolan/Features/Flash.h"

#include "lib/Oru/DevireController/Features/Jobs/FlashJobFixture.h"
#include "tools/Plugins/Skivel/TestPacks.h"

#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::Testing;
using Oru::DevireController::Features::JobStatus;
using Oru::DevireController::Tools::ProgressFileFactory;
using Oru::DevireController::Tools::Skivel;
using Oru::DevireController::Tools::SkivelProgress;
using Oru::DevireController::Tools::Tarnwick;
using Oru::ResourcesLibrary::SkivelPack;
using Level = oru::logging::ILogger::Level;
using Bytes = std::vector<uint8_t>;

namespace {

const std::string Id = "0x1 A-AB";

} // namespace

// Each write pass of the feature sends at most one packet, waited for on this
// thread, as the program's main loop does.
class FlashToolsEndToEndTest : public FlashJobTest
{
protected:
    FlashToolsEndToEndTest()
    {
        layout.iconsCount = 12;
        layout.screensCount = 1;
        pack = MakePack(layout);
    }

    // Write passes until `done` holds: false when it did not within the limit.
    bool PassUntil(const std::function<bool()>& done, int limit = 20000)
    {
        for (int i = 0; i < limit && !done(); ++i)
            passes.Pass(*flash);
        return done();
    }

    // Runs an update, or a write, to its end.
    std::vector<JobStatus> RunSkivel(bool update)
    {
        std::vector<JobStatus> statuses;
        Skivel tool(Id, *flash, pack, [&](JobStatus status) { statuses.push_back(status); }, 0, &logger);
        if (update)
            tool.Update();
        else
            tool.Write();
        EXPECT_TRUE(PassUntil([&] { return !statuses.empty(); }));
        // Nothing is left queued behind the end.
        EXPECT_EQ(0, flash->GetJobCount());
        return statuses;
    }

    void ExpectPackInFlash()
    {
        EXPECT_EQ(HeaderBytes(pack), simulator.Read(1, 0, 4096));
        EXPECT_EQ(pack.IconSectors()[0], simulator.Read(2, 0, 4096));
        EXPECT_EQ(pack.IconSectors()[1], simulator.Read(3, 0, 4096));
        EXPECT_EQ(pack.ScreenSectors()[0], simulator.Read(247, 0, 4096));
        EXPECT_EQ(pack.ScreenSectors()[1], simulator.Read(248, 0, 4096));
    }

    PackLayout layout;
    SkivelPack pack;
    std::shared_ptr<Oru::DevireController::Tessolan::Features::Flash> flash =
        std::make_shared<Oru::DevireController::Tessolan::Features::Flash>(factory, &logger);
};

// A pack written by an update reads back byte for byte; the next update finds it and writes nothing.
TEST_F(FlashToolsEndToEndTest, UpdateWritesThePackThatReadsBackAndIsThenUpToDate)
{
    TemporaryFolder folder("flash-tools");
    ProgressFileFactory files;
    std::ostringstream out;
    SkivelProgress progress(pack, files, out, (folder.Path() / "progress.txt").string());
    flash->OnProgress([&](uint16_t sector, uint16_t offset) { progress.OnProgress(sector, offset); });

    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, RunSkivel(true));
    ExpectPackInFlash();
    // Three header reads of the erased module, then five sector erases and five writes.
    EXPECT_EQ(3u, simulator.Requests(ModuleSimulator::ReadSub));
    EXPECT_EQ(5u, simulator.Requests(ModuleSimulator::EraseSub));
    EXPECT_TRUE(logger.MessagesAt(Level::Error).empty());
    // 2 icon sectors, 2 screen sectors and the header: steps of 20%.
    EXPECT_EQ("2:0\nUpdating Oled Icons, 20%\n3:0\nUpdating Oled Icons, 40%\n247:0\nUpdating Oled Icons, 60%\n"
              "248:0\nUpdating Oled Icons, 80%\n1:0\nUpdating Oled Icons, 100%\n",
              out.str());
    EXPECT_EQ("Updating Oled Icons, 100%", ReadFile(folder.Path() / "progress.txt"));

    const std::size_t writes = simulator.Requests(ModuleSimulator::WriteSub);
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, RunSkivel(true));
    EXPECT_EQ(4u, simulator.Requests(ModuleSimulator::ReadSub));
    EXPECT_EQ(writes, simulator.Requests(ModuleSimulator::WriteSub));
}

// A packet that goes unanswered fails its job: the run ends with 1, the header stays erased, the next update writes again.
TEST_F(FlashToolsEndToEndTest, FailedRunLeavesTheHeaderErasedSoTheNextUpdateWrites)
{
    // The 80th block write and its retry: inside the second icon sector.
    simulator.InjectFault(ModuleSimulator::WriteSub, 79, ModuleSimulator::Fault::Silence, 2);
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, RunSkivel(false));
    EXPECT_EQ(Bytes(4096, 0xFF), simulator.Read(1, 0, 4096));
    EXPECT_EQ(pack.ScreenSectors()[1], simulator.Read(248, 0, 4096));
    const std::vector<std::string> errors = logger.MessagesAt(Level::Error);
    EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), Id + " Write job failed on sector: 3"));

    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, RunSkivel(true));
    ExpectPackInFlash();
}

// Tarnwick validates the default sectors, CRCs included, without an error, and finishes once.
TEST_F(FlashToolsEndToEndTest, ValidationOfAWrittenModulePasses)
{
    ASSERT_EQ(std::vector<JobStatus>{JobStatus::Success}, RunSkivel(false));
    logger.Clear();
    int finished = 0;
    Tarnwick tool(Id, *flash, [&] { ++finished; }, true, &logger);
    tool.Validate();
    EXPECT_TRUE(PassUntil([&] { return finished > 0; }));
    // A few more passes bring no second call.
    for (int i = 0; i < 5; ++i)
        passes.Pass(*flash);
    EXPECT_EQ(1, finished);
    EXPECT_TRUE(logger.MessagesAt(Level::Error).empty());
    for (const uint16_t sector : Tarnwick::DefaultSectors) {
        EXPECT_EQ(tool.Pattern(), simulator.Read(sector, 0, 4096)) << sector;
        EXPECT_EQ(0x7C25, simulator.Crc(sector)) << sector;
    }
    const std::vector<std::string> trace = logger.MessagesAt(Level::Trace);
    EXPECT_EQ(1, std::count(trace.begin(), trace.end(), Id + " sector 247 crc 0x7c25"));
}

// A CRC request the module does not answer reports nothing through the feature; the run still finishes once.
TEST_F(FlashToolsEndToEndTest, UnansweredCrcRequestStillEndsTheValidation)
{
    simulator.InjectFault(ModuleSimulator::CrcSub, 0, ModuleSimulator::Fault::ShortReply);
    int finished = 0;
    Tarnwick tool(Id, *flash, 22, 23, [&] { ++finished; }, true, &logger);
    tool.Validate();
    EXPECT_TRUE(PassUntil([&] { return finished > 0; }));
    for (int i = 0; i < 5; ++i)
        passes.Pass(*flash);
    EXPECT_EQ(1, finished);
    const std::vector<std::string> errors = logger.MessagesAt(Level::Error);
    EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), Id + " Crc job failed on sector: 22"));
}
