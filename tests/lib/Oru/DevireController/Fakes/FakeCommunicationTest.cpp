// Tests of the simulated module connection: the information reply, silence, and the write checks.
#include "Oru/DevireController/Fakes/FakeCommunication.h"

#include "Oru/DevireController/Fakes/LegacyPmx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Oru::DevireController::Fakes::FakeCommunication;
using Oru::DevireController::Fakes::LegacyPmx;

class FakeCommunicationTest : public ::testing::Test
{
protected:
    std::vector<std::chrono::milliseconds> _waits;
    FakeCommunication _communication{7, LegacyPmx::Get(2),
                                     [this](std::chrono::milliseconds duration) { _waits.push_back(duration); }};
    const uint8_t _request[3] = {4, 0, 0};
};

TEST_F(FakeCommunicationTest, IdentityIsTheArrivalNumberHandle)
{
    EXPECT_EQ(_communication.GetName(), "Fake");
    ASSERT_NE(_communication.GetHandle(), nullptr);
    EXPECT_EQ(*static_cast<int*>(_communication.GetHandle()), 7);
    EXPECT_TRUE(_communication.IsDevice(_communication.GetHandle()));
    int sameNumber = 7;
    // A different address holding the same number is another device.
    EXPECT_FALSE(_communication.IsDevice(&sameNumber));
    EXPECT_FALSE(_communication.IsDevice(nullptr));
}

// A read before any request answers nothing, after waiting its time-out, and leaves the buffer.
TEST_F(FakeCommunicationTest, ReadBeforeWriteWaitsAndAnswersNothing)
{
    std::vector<uint8_t> data{9, 9};
    EXPECT_EQ(_communication.Read(data, 150, 1), 0);
    EXPECT_EQ(data, (std::vector<uint8_t>{9, 9}));
    ASSERT_EQ(_waits.size(), 1u);
    EXPECT_EQ(_waits[0], std::chrono::milliseconds(150));
}

TEST_F(FakeCommunicationTest, FirstReadAfterWriteGivesTheInformationReplyOnce)
{
    ASSERT_EQ(_communication.Write(_request, sizeof(_request), 1), 3);
    std::vector<uint8_t> data{1, 2, 3};
    ASSERT_EQ(_communication.Read(data, 100, 1), 25);
    ASSERT_EQ(data.size(), 25u);
    EXPECT_EQ(data[0], 0x04);
    EXPECT_EQ(data[1], 0x00);
    EXPECT_EQ(data[2], 0x16);
    EXPECT_EQ(std::memcmp(data.data() + 3, &LegacyPmx::Get(2), 22), 0);
    EXPECT_TRUE(_waits.empty());

    std::vector<uint8_t> later;
    EXPECT_EQ(_communication.Read(later, 100, 1), 0);
    EXPECT_TRUE(later.empty());
    EXPECT_EQ(_waits.size(), 1u);
}

// Silence after the reply: later requests are accepted and never answered.
TEST_F(FakeCommunicationTest, LaterRequestsStayUnanswered)
{
    std::vector<uint8_t> data;
    ASSERT_EQ(_communication.Write(_request, sizeof(_request), 1), 3);
    ASSERT_EQ(_communication.Read(data, 100, 1), 25);
    EXPECT_EQ(_communication.Write(_request, sizeof(_request), 1), 3);
    EXPECT_EQ(_communication.Read(data, 100, 1), 0);
    EXPECT_EQ(data.size(), 25u);
}

// A time-out of 0 has no limit; nothing would ever arrive, so the read must not block.
TEST_F(FakeCommunicationTest, ReadWithoutTimeoutDoesNotWait)
{
    std::vector<uint8_t> data;
    EXPECT_EQ(_communication.Read(data, 0, 1), 0);
    EXPECT_TRUE(_waits.empty());
}

TEST_F(FakeCommunicationTest, WriteChecks)
{
    const std::vector<uint8_t> full(64, 1);
    const std::vector<uint8_t> tooLong(65, 1);
    EXPECT_EQ(_communication.Write(tooLong.data(), tooLong.size(), 1), -8);
    EXPECT_EQ(_communication.Write(_request, sizeof(_request), 1), 3);
    // The first request stays until a read consumes it.
    EXPECT_EQ(_communication.Write(_request, sizeof(_request), 1), -6);
    std::vector<uint8_t> data;
    EXPECT_EQ(_communication.Read(data, 10, 1), 25);
    EXPECT_EQ(_communication.Write(full.data(), full.size(), 1), 64);
}

// An oversized first write is not a request: the record is not handed out.
TEST_F(FakeCommunicationTest, RejectedWriteIsNoRequest)
{
    const std::vector<uint8_t> tooLong(65, 1);
    ASSERT_EQ(_communication.Write(tooLong.data(), tooLong.size(), 1), -8);
    std::vector<uint8_t> data;
    EXPECT_EQ(_communication.Read(data, 10, 1), 0);
}

} // namespace
