// The CRC job against a simulated module: the CRC of what was written, its order before progress, and replies without a CRC.
#include "Oru/DevireController/Features/Jobs/CrcJob.h"

#include "Oru/DevireController/Features/Jobs/WriteJob.h"
#include "Oru/Wy/Core/Crc16.h"
#include "Oru/Wy/Core/Exception.h"

#include "FlashJobFixture.h"

#include "support/HexBytes.h"
#include "support/ScriptedCommandProtocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Oru::DevireController::Features;
using namespace Oru::Testing;

namespace {
using Level = oru::logging::ILogger::Level;
} // namespace

// Checks the CRC job against a simulated module and a scripted protocol. The job asks for the CRC
// of one sector in a single request, passes it to the callback and only then emits Progress and
// Finished. A reply without a CRC must reach neither the callback nor Progress and must end the
// job as failed. A reply that is only a header also makes the pass throw.
TEST_F(FlashJobTest, CrcIsThatOfTheWrittenSectorPaddedWithErasedBytes)
{
    const std::vector<uint8_t> data = Pattern(5000, 5);
    const auto write = Make<WriteJob>(data.data(), 5000, uint16_t{20}, uint16_t{0});
    passes.RunUntilDone(*write);

    // 5000 bytes fill one sector of 4096 and leave 904 for the second. The remaining 3192 bytes
    // count as 0xFF, which is what erased flash holds, so two values are expected.
    const std::vector<unsigned short> expected = Oru::Wy::Core::Crc16::GetValues(data.data(), 5000, 4096, 0xFF);
    ASSERT_EQ(2u, expected.size());
    for (uint16_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        JobSignals events;
        std::vector<uint16_t> crcs;
        const auto job = std::make_shared<CrcJob>(
            factory, static_cast<uint16_t>(20 + i),
            [&](uint16_t crc) {
                crcs.push_back(crc);
                // Puts the callback into the same list as the signals, so that their order can be
                // compared.
                events.Note("crc");
            },
            &logger);
        events.Watch(*job);

        EXPECT_EQ(1, passes.RunUntilDone(*job));
        EXPECT_EQ(std::vector<uint16_t>{expected[i]}, crcs);
        EXPECT_EQ((std::vector<std::string>{"crc", "progress", "finished"}), events.Order());
        EXPECT_EQ(std::vector<uint32_t>{Index(static_cast<uint16_t>(20 + i), 0)}, events.Progress());
        EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, events.Finished());
    }
    // The last request is for sector 21, which is 0x15 and goes out low byte first as 15 00.
    EXPECT_EQ("05 02 02 15 00", ToHex(Requests(ModuleSimulator::CrcSub).back()));
}

// Without a CRC the caller would learn nothing at all: the job must fail, and say why.
TEST_F(FlashJobTest, ReplyWithoutCrcFailsTheJob)
{
    const struct
    {
        const char* name;
        Fault fault;
    } cases[] = {
        {"acknowledgement in place of the CRC reply", Fault::Acknowledgement},
        {"data length too short for the CRC", Fault::ShortReply},
    };
    std::size_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sends one CRC request, so index also counts the earlier ones and places the
        // fault on the request this case is about to send.
        simulator.InjectFault(ModuleSimulator::CrcSub, index++, c.fault);
        const std::size_t loggedBefore = Logged(Level::Error).size();
        bool called = false;
        const auto job = std::make_shared<CrcJob>(factory, 12, [&](uint16_t) { called = true; }, &logger);
        JobSignals events;
        events.Watch(*job);

        EXPECT_EQ(1, passes.RunUntilDone(*job));
        EXPECT_FALSE(called);
        EXPECT_TRUE(events.Progress().empty());
        EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, events.Finished());
        const auto errors = Logged(Level::Error);
        ASSERT_EQ(loggedBefore + 1, errors.size());
        EXPECT_EQ("CrcJob no CRC in the reply for sector 12", errors.back());
    }
}

TEST_F(FlashJobTest, EmptyCrcCallbackIsNotCalled)
{
    // Calling an empty std::function throws std::bad_function_call, so the job must test it first.
    // It still reports progress and success.
    const auto job = Make<CrcJob>(uint16_t{3}, std::function<void(uint16_t)>());

    EXPECT_EQ(1, passes.RunUntilDone(*job));
    EXPECT_EQ(std::vector<uint32_t>{Index(3, 0)}, recorded.Progress());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, recorded.Finished());
}

TEST(CrcJob, ReplyOfOnlyTheHeaderIsAPostconditionFailureThatStillEndsTheJob)
{
    ScriptedCommandProtocol protocol;
    // Nothing follows the header in these three bytes, so the size is not greater than
    // sizeof(Packet).
    protocol.reply = {0x05, 0x02, 0x04};
    CommandProtocolFactory factory(nullptr);
    bool called = false;
    const auto job = std::make_shared<CrcJob>(factory, 1, [&](uint16_t) { called = true; }, nullptr);
    JobSignals events;
    events.Watch(*job);
    WritePassDriver passes(protocol);

    try {
        passes.Pass(*job);
        FAIL() << "no exception";
    } catch (const Oru::Wy::Core::Exception::PostCondition& e) {
        EXPECT_STREQ("PostCondition size > sizeof(Packet)", e.what());
    }
    EXPECT_FALSE(called);
    // The exception left the completion midway, yet the job must be done, or whoever waits for its
    // end would wait for ever.
    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, events.Finished());
}
