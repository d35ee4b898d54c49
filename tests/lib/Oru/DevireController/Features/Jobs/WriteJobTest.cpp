// The write job against a simulated module: its packets on the wire, what reaches flash, progress and failed packets.
#include "Oru/DevireController/Features/Jobs/WriteJob.h"

#include "FlashJobFixture.h"

#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Oru::DevireController::Features;
using namespace Oru::Testing;

namespace {

using Level = oru::logging::ILogger::Level;

// Sends buffers through write jobs and checks the packets' headers, the flash contents, the
// progress signals and the way a failed packet ends the job. OffsetOf rebuilds the 16-bit offset
// from bytes 5 (low) and 6 (high) of a request, which must therefore hold at least 7 bytes. Faults
// are set in the simulator before the passes run, and the parameterised test puts a silent and a
// refusing module through the same steps.
uint16_t OffsetOf(const std::vector<uint8_t>& request)
{
    return static_cast<uint16_t>(request[5] | request[6] << 8);
}

} // namespace

TEST_F(FlashJobTest, FullSectorGoesOutIn72PacketsOnePerPass)
{
    const std::vector<uint8_t> data = Pattern(4096);
    // 71 packets of 57 bytes carry 4047 bytes and the 72nd carries the last 49.
    const auto job = Make<WriteJob>(data.data(), static_cast<int>(data.size()), uint16_t{9}, uint16_t{0});

    EXPECT_EQ(72, passes.RunUntilDone(*job));
    EXPECT_EQ(1u, passes.MostAppendedInOnePass());

    const auto requests = Requests(ModuleSimulator::WriteSub);
    ASSERT_EQ(72u, requests.size());
    std::vector<uint32_t> expectedProgress;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::size_t block = i < 71 ? 57 : 49;
        const auto offset = static_cast<uint16_t>(i * 57);
        // Seven bytes precede the data: command, subcommand, length, two for the sector and two
        // for the offset.
        ASSERT_EQ(7 + block, requests[i].size()) << i;
        // The length byte counts sector, offset and data but not itself: 4 + 57 is 61, the 3D in
        // the first packet below.
        EXPECT_EQ(4 + block, requests[i][2]) << i;
        EXPECT_EQ(offset, OffsetOf(requests[i])) << i;
        expectedProgress.push_back(Index(9, offset));
    }
    EXPECT_EQ("05 00 3D 09 00 00 00 " + ToHex(std::vector<uint8_t>(data.begin(), data.begin() + 57)),
              ToHex(requests[0]));
    EXPECT_EQ(4047, OffsetOf(requests[71]));
    EXPECT_EQ(expectedProgress, recorded.Progress());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, recorded.Finished());
    EXPECT_EQ(data, simulator.Read(9, 0, 4096));
}

// Only the offset advances, and it wraps at 65536 instead of carrying into the sector.
TEST_F(FlashJobTest, OffsetWrapsWithinTheSector)
{
    const std::vector<uint8_t> data = Pattern(100);
    // 65500 is 0xFFDC, sent as DC FF. After 57 bytes the offset would be 65557, which wraps to 21,
    // or 15 00. The second packet holds 43 bytes, so its length is 47, or 2F.
    const auto job = Make<WriteJob>(data.data(), 100, uint16_t{2}, uint16_t{65500});
    passes.RunUntilDone(*job);

    const auto requests = Requests(ModuleSimulator::WriteSub);
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("05 00 3D 02 00 DC FF", ToHex(std::vector<uint8_t>(requests[0].begin(), requests[0].begin() + 7)));
    EXPECT_EQ("05 00 2F 02 00 15 00", ToHex(std::vector<uint8_t>(requests[1].begin(), requests[1].begin() + 7)));
    EXPECT_EQ((std::vector<uint32_t>{Index(2, 65500), Index(2, 21)}), recorded.Progress());
}

// The caller's buffer may go as soon as the job is made.
TEST_F(FlashJobTest, DataAreCopiedWhenTheJobIsMade)
{
    std::vector<uint8_t> data = Pattern(120);
    const std::vector<uint8_t> original = data;
    const auto job = Make<WriteJob>(data.data(), 120, uint16_t{3}, uint16_t{0});
    // Zeroing comes before freeing: released memory may keep its old bytes, and a job still
    // reading through the caller's pointer could then pass unnoticed.
    data.assign(data.size(), 0);
    data.clear();
    data.shrink_to_fit();

    passes.RunUntilDone(*job);
    EXPECT_EQ(original, simulator.Read(3, 0, 120));
}

namespace {

// One way for a packet to fail, with what the log and the wire must show for it.
struct WriteFailure
{
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    ModuleSimulator::Fault fault;
    // Requests that meet the fault: the transaction tries twice before a time-out.
    std::size_t times;
    // The text expected behind "Command failed: " in the single error line.
    const char* logged;
    // Writes in the whole run: one for each of the two good packets plus the attempts at the
    // third.
    std::size_t writes;

    // GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
    // struct.
    friend void PrintTo(const WriteFailure& c, std::ostream* os) { *os << c.name; }
};

class FailedWriteTest : public FlashJobTest, public ::testing::WithParamInterface<WriteFailure>
{
};

} // namespace

// A failed packet must end the job with Failure, not be skipped or reported as written.
TEST_P(FailedWriteTest, EndsTheJobAndDropsThePacketsBehind)
{
    const WriteFailure& c = GetParam();
    // Position 2 counts from 0, so the third of five packets fails, the one at offset 114.
    simulator.InjectFault(ModuleSimulator::WriteSub, 2, c.fault, c.times);
    const std::vector<uint8_t> data = Pattern(5 * 57);
    const auto job = Make<WriteJob>(data.data(), 5 * 57, uint16_t{6}, uint16_t{0});

    // Two good passes and the failing one. A retry happens inside its pass and adds none.
    EXPECT_EQ(3, passes.RunUntilDone(*job));
    EXPECT_EQ((std::vector<uint32_t>{Index(6, 0), Index(6, 57)}), recorded.Progress());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, recorded.Finished());
    EXPECT_EQ(c.writes, communication.Writes().size());
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 114), simulator.Read(6, 0, 114));
    // The 171 bytes are the three packets from the failed one on: neither it nor those behind it
    // reached flash.
    EXPECT_EQ(std::vector<uint8_t>(171, ModuleSimulator::Erased), simulator.Read(6, 114, 171));
    EXPECT_EQ(std::vector<std::string>{protocol.GetId() + " Command failed: " + c.logged}, Logged(Level::Error));

    // Done stays done: a later pass sends nothing and reports nothing.
    passes.Pass(*job);
    EXPECT_EQ(c.writes, communication.Writes().size());
    EXPECT_EQ(1u, recorded.Finished().size());
}

// A silent module is asked twice, so two requests must meet the fault and 2 + 2 writes go out. A
// bad acknowledgement is not retried, which leaves 2 + 1.
INSTANTIATE_TEST_SUITE_P(Faults, FailedWriteTest,
                         ::testing::Values(WriteFailure{"Silence", ModuleSimulator::Fault::Silence, 2,
                                                        "Operation timed out", 4},
                                           WriteFailure{"BadAcknowledgement",
                                                        ModuleSimulator::Fault::BadAcknowledgement, 1,
                                                        "Operation not supported or unimplemented on this platform",
                                                        3}),
                         [](const ::testing::TestParamInfo<WriteFailure>& info) { return info.param.name; });

// The command's one retry covers a single lost answer.
TEST_F(FlashJobTest, OneUnansweredAttemptIsRetried)
{
    simulator.InjectFault(ModuleSimulator::WriteSub, 1, Fault::Silence);
    const std::vector<uint8_t> data = Pattern(3 * 57);
    const auto job = Make<WriteJob>(data.data(), 3 * 57, uint16_t{1}, uint16_t{0});

    EXPECT_EQ(3, passes.RunUntilDone(*job));
    // Three packets and one repeat make four requests, while passes and progress signals still
    // number three.
    EXPECT_EQ(4u, Requests(ModuleSimulator::WriteSub).size());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, recorded.Finished());
    EXPECT_EQ(3u, recorded.Progress().size());
    EXPECT_EQ(data, simulator.Read(1, 0, 3 * 57));
}
