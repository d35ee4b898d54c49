// The erase job against a simulated module: one packet per sector, wrapping sector numbers, time-outs and what it clears.
#include "Oru/DevireController/Features/Jobs/EraseJob.h"

#include "FlashJobFixture.h"

#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Oru::DevireController::Features;
using namespace Oru::Testing;

// Drives erase jobs pass by pass against the simulated module and compares three records: the
// packets written, the signals emitted and the flash left behind. Make connects the signal
// recorder before the first pass, and RunUntilDone returns the number of passes it took. A pass
// handles one sector, so that number equals the sectors attempted, a refused one included.
TEST_F(FlashJobTest, ErasesFromSector65535WrapToSectorZero)
{
    const auto job = Make<EraseJob>(uint16_t{65535}, uint8_t{3});

    EXPECT_EQ(3, passes.RunUntilDone(*job));
    const auto requests = Requests(ModuleSimulator::EraseSub);
    ASSERT_EQ(3u, requests.size());
    // The sector follows the length byte, low byte first: 65535 is FF FF, then come 00 00 and 01
    // 00. The last byte stays 01 although the job covers three sectors.
    EXPECT_EQ("05 01 03 FF FF 01", ToHex(requests[0]));
    EXPECT_EQ("05 01 03 00 00 01", ToHex(requests[1]));
    EXPECT_EQ("05 01 03 01 00 01", ToHex(requests[2]));
    EXPECT_EQ((std::vector<uint32_t>{Index(65535, 0), Index(0, 0), Index(1, 0)}), recorded.Progress());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, recorded.Finished());
}

// Each packet waits 100 ms per sector of the whole job for its acknowledgement.
TEST_F(FlashJobTest, EveryEraseCommandWaitsForTheWholeCount)
{
    const struct
    {
        uint8_t count;
        int timeoutMs;
    } cases[] = {{1, 100}, {3, 300}, {255, 25500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.count));
        // The recorded reads pile up over the cases, so the check starts behind those of earlier
        // jobs.
        const std::size_t before = communication.Reads().size();
        const auto job = std::make_shared<EraseJob>(factory, 40, c.count, &logger);
        passes.RunUntilDone(*job);
        const auto reads = communication.Reads();
        ASSERT_EQ(before + c.count, reads.size());
        for (std::size_t i = before; i < reads.size(); ++i)
            EXPECT_EQ(c.timeoutMs, reads[i].timeoutMs);
    }
}

TEST_F(FlashJobTest, EraseClearsItsSectorsAndNoOthers)
{
    // Sectors 9 and 12 border the erased range 10 to 11 on both sides. Seeding with the sector
    // number gives the sectors different contents.
    for (uint16_t sector = 9; sector <= 12; ++sector)
        simulator.Write(sector, 0, Pattern(ModuleSimulator::SectorSize, sector));
    const auto job = Make<EraseJob>(uint16_t{10}, uint8_t{2});

    EXPECT_EQ(2, passes.RunUntilDone(*job));
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, recorded.Finished());
    const std::vector<uint8_t> erased(ModuleSimulator::SectorSize, ModuleSimulator::Erased);
    EXPECT_EQ(Pattern(ModuleSimulator::SectorSize, 9), simulator.Read(9, 0, ModuleSimulator::SectorSize));
    EXPECT_EQ(erased, simulator.Read(10, 0, ModuleSimulator::SectorSize));
    EXPECT_EQ(erased, simulator.Read(11, 0, ModuleSimulator::SectorSize));
    EXPECT_EQ(Pattern(ModuleSimulator::SectorSize, 12), simulator.Read(12, 0, ModuleSimulator::SectorSize));
}

TEST_F(FlashJobTest, RefusedEraseLeavesTheLaterSectors)
{
    for (uint16_t sector = 20; sector <= 22; ++sector)
        simulator.Write(sector, 0, Pattern(16, sector));
    // Fault positions count from 0, so 1 hits the second erase request, the one for sector 21.
    simulator.InjectFault(ModuleSimulator::EraseSub, 1, Fault::BadAcknowledgement);
    const auto job = Make<EraseJob>(uint16_t{20}, uint8_t{3});

    // The second pass fails and ends the job, so sector 22 is never requested.
    EXPECT_EQ(2, passes.RunUntilDone(*job));
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, recorded.Finished());
    EXPECT_EQ(std::vector<uint32_t>{Index(20, 0)}, recorded.Progress());
    EXPECT_EQ(2u, Requests(ModuleSimulator::EraseSub).size());
    EXPECT_EQ(std::vector<uint8_t>(16, ModuleSimulator::Erased), simulator.Read(20, 0, 16));
    EXPECT_EQ(Pattern(16, 21), simulator.Read(21, 0, 16));
    EXPECT_EQ(Pattern(16, 22), simulator.Read(22, 0, 16));
}
