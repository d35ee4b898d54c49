// The read job against a simulated module: its requests, the bytes it appends, the block split and short replies.
#include "Oru/DevireController/Features/Jobs/ReadJob.h"

#include "Oru/DevireController/Features/Jobs/WriteJob.h"
#include "Oru/Wy/Core/Exception.h"

#include "FlashJobFixture.h"

#include "support/HexBytes.h"
#include "support/ScriptedCommandProtocol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Oru::DevireController::Features;
using namespace Oru::Testing;

namespace {

using Level = oru::logging::ILogger::Level;

// Reads simulated flash back through read jobs and checks how a size is split into requests, what
// is appended to the shared buffer and how a bad reply ends the job. Counts collects byte 7 of
// each request, the number of bytes asked for, so that a split can be compared as a plain list.
// The last test replaces the fixture's module with a scripted protocol, which can return a reply
// too short for its header.
std::vector<int> Counts(const std::vector<std::vector<uint8_t>>& requests)
{
    std::vector<int> counts;
    for (const auto& request : requests)
        counts.push_back(request.at(7));
    return counts;
}

} // namespace

TEST_F(FlashJobTest, FullSectorIsAppendedAfterTheEarlierContents)
{
    const std::vector<uint8_t> stored = Pattern(4096, 3);
    simulator.Write(4, 0, stored);
    // The buffer starts with three bytes so that a job which overwrote or cleared it would be
    // noticed.
    auto data = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
    const auto job = Make<ReadJob>(data, 4096, uint16_t{4}, uint16_t{0});

    // 4096 bytes are 68 blocks of 60 and a last one of 16, which makes 69 passes.
    EXPECT_EQ(69, passes.RunUntilDone(*job));
    EXPECT_EQ(1u, passes.MostAppendedInOnePass());

    const auto requests = Requests(ModuleSimulator::ReadSub);
    ASSERT_EQ(69u, requests.size());
    EXPECT_EQ("05 03 05 04 00 00 00 3C", ToHex(requests[0]));
    // The offset is sent low byte first: F0 0F is 0x0FF0, or 4080, which is 68 * 60. The final 10
    // is the 16 bytes left.
    EXPECT_EQ("05 03 05 04 00 F0 0F 10", ToHex(requests[68]));
    std::vector<int> expectedCounts(68, 60);
    expectedCounts.push_back(16);
    EXPECT_EQ(expectedCounts, Counts(requests));

    std::vector<uint8_t> expected{1, 2, 3};
    expected.insert(expected.end(), stored.begin(), stored.end());
    EXPECT_EQ(expected, *data);
    ASSERT_EQ(69u, recorded.Progress().size());
    EXPECT_EQ(Index(4, 4080), recorded.Progress().back());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, recorded.Finished());
}

// A 2-byte read reply reads as an acknowledgement, so no request asks for 2 bytes.
TEST_F(FlashJobTest, NoReadBlockIsTwoBytesLong)
{
    const struct
    {
        int size;
        // Where 2 bytes would be left over, the block before gives up one: 62 becomes 59 and 3
        // instead of 60 and 2, and 122 becomes 60, 59 and 3. A size of 2 has no block before it
        // and is read as 1 and 1.
        std::vector<int> counts;
    } cases[] = {
        {1, {1}},
        {2, {1, 1}},
        {3, {3}},
        {60, {60}},
        {61, {60, 1}},
        {62, {59, 3}},
        {63, {60, 3}},
        {122, {60, 59, 3}},
    };
    // Moves on by one for each case, so no case reads what an earlier one stored.
    uint16_t sector = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<uint8_t> stored = Pattern(static_cast<std::size_t>(c.size), sector);
        simulator.Write(sector, 10, stored);
        // Requests returns the whole history, so the count taken here marks where this case's
        // requests begin.
        const std::size_t before = Requests(ModuleSimulator::ReadSub).size();
        auto data = std::make_shared<std::vector<uint8_t>>();
        const auto job = std::make_shared<ReadJob>(factory, data, c.size, sector, 10, &logger);
        // A recorder of its own keeps the Finished list to this one job; the fixture's would
        // collect all cases.
        JobSignals events;
        events.Watch(*job);

        passes.RunUntilDone(*job);
        const auto all = Requests(ModuleSimulator::ReadSub);
        EXPECT_EQ(c.counts, Counts(std::vector<std::vector<uint8_t>>(all.begin() + static_cast<long>(before), all.end())));
        EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, events.Finished());
        EXPECT_EQ(stored, *data);
        ++sector;
    }
}

TEST_F(FlashJobTest, WrittenBytesReadBackTheSame)
{
    // Crosses from sector 30 into 31 through the module's linear addressing.
    const std::vector<uint8_t> data = Pattern(5000, 11);
    const auto write = Make<WriteJob>(data.data(), 5000, uint16_t{30}, uint16_t{1000});
    passes.RunUntilDone(*write);
    ASSERT_EQ(std::vector<JobStatus>{JobStatus::Success}, recorded.Finished());
    // 87 packets of 57 bytes carry 4959 bytes and one more carries the remaining 41.
    EXPECT_EQ(88u, recorded.Progress().size());

    auto read = std::make_shared<std::vector<uint8_t>>();
    // Starts at the same sector and offset as the write, because both jobs let the offset run on
    // past the sector's end.
    const auto job = std::make_shared<ReadJob>(factory, read, 5000, 30, 1000, &logger);
    JobSignals events;
    events.Watch(*job);
    passes.RunUntilDone(*job);

    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, events.Finished());
    // 83 blocks of 60 bytes give 4980 and a last block gives 20, so the read needs fewer requests
    // than the write.
    EXPECT_EQ(84u, events.Progress().size());
    EXPECT_EQ(data, *read);
}

// The report is 64 bytes whatever the module read: its padding must not pass for flash contents.
TEST_F(FlashJobTest, ShortReadReplyFailsAndAppendsNothingOfIt)
{
    simulator.Write(4, 0, Pattern(180));
    simulator.InjectFault(ModuleSimulator::ReadSub, 1, Fault::ShortReply);
    auto data = std::make_shared<std::vector<uint8_t>>();
    const auto job = Make<ReadJob>(data, 180, uint16_t{4}, uint16_t{0});

    EXPECT_EQ(2, passes.RunUntilDone(*job));
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, recorded.Finished());
    EXPECT_EQ(std::vector<uint32_t>{Index(4, 0)}, recorded.Progress());
    const std::vector<uint8_t> first = Pattern(180);
    // The block before the failure stays in the buffer. A caller must go by the job's status, not
    // by whether data arrived.
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + 60), *data);
    EXPECT_EQ(2u, Requests(ModuleSimulator::ReadSub).size());
    EXPECT_EQ(std::vector<std::string>{"ReadJob short reply at 4:60: 59 of 60 bytes"}, Logged(Level::Error));
}

TEST(ReadJob, ReplyWithoutHeaderIsAPreconditionFailureThatStillEndsTheJob)
{
    ScriptedCommandProtocol protocol;
    protocol.reply = {0x05, 0x03};
    CommandProtocolFactory factory(nullptr);
    auto data = std::make_shared<std::vector<uint8_t>>();
    // 120 bytes need two blocks, so a job that is done after one pass can only have been ended by
    // the failure.
    const auto job = std::make_shared<ReadJob>(factory, data, 120, 1, 0, nullptr);
    JobSignals events;
    events.Watch(*job);
    WritePassDriver passes(protocol);

    try {
        passes.Pass(*job);
        FAIL() << "no exception";
    } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition size >= sizeof(Packet)", e.what());
    }
    // The exception leaves the pass, yet the job must already be done and have emitted Failure
    // once, or whoever waits for Finished would wait on.
    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, events.Finished());
    EXPECT_TRUE(data->empty());
}
