// The acknowledging wrapper over a fake module connection: acknowledgements, the information reply and silence.
#include "Oru/DevireController/Fakes/AcknowledgingCommunication.h"

#include "Oru/DevireController/Fakes/FakeCommunication.h"
#include "Oru/DevireController/Fakes/LegacyPmx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Oru::DevireController::Fakes::AcknowledgingCommunication;
using Oru::DevireController::Fakes::FakeCommunication;
using Oru::DevireController::Fakes::LegacyPmx;

class AcknowledgingCommunicationTest : public ::testing::Test
{
protected:
    AcknowledgingCommunicationTest()
    {
        auto fake = std::make_unique<FakeCommunication>(
            3, LegacyPmx::Get(1), [this](std::chrono::milliseconds duration) { waits.push_back(duration); });
        inner = fake.get();
        communication = std::make_unique<AcknowledgingCommunication>(std::move(fake));
    }

    std::vector<uint8_t> ReadOnce(int expected)
    {
        std::vector<uint8_t> data{0xEE};
        EXPECT_EQ(expected, communication->Read(data, 5, 1));
        return data;
    }

    std::vector<std::chrono::milliseconds> waits;
    FakeCommunication* inner = nullptr;
    std::unique_ptr<AcknowledgingCommunication> communication;
};

} // namespace

// Each command is answered once with its own command and sub-command and AA 55,
// in a full report; the read after it finds the fake module's silence again.
TEST_F(AcknowledgingCommunicationTest, CommandsAreAcknowledgedOnce)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> command;
    } cases[] = {
        {"LED colours", {0x05, 0x02, 0x03, 0x10, 0x20, 0x30}},
        {"notification period", {0x02, 0x01, 0x01, 0x0A}},
        {"two bytes only", {0x07, 0x09}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(static_cast<int>(c.command.size()),
                  communication->Write(c.command.data(), c.command.size(), 1))
            << c.name;
        std::vector<uint8_t> expected(64, 0);
        expected[0] = c.command[0];
        expected[1] = c.command[1];
        expected[2] = 0x02;
        expected[3] = 0xAA;
        expected[4] = 0x55;
        EXPECT_EQ(expected, ReadOnce(64)) << c.name;
        EXPECT_TRUE(waits.empty()) << c.name;
        EXPECT_EQ(std::vector<uint8_t>{0xEE}, ReadOnce(0)) << c.name;
        EXPECT_EQ(1u, waits.size()) << c.name;
        waits.clear();
    }
}

// The information request reaches the fake module, which answers with its record.
TEST_F(AcknowledgingCommunicationTest, InformationRequestGetsTheRecord)
{
    const uint8_t request[3] = {4, 0, 0};
    ASSERT_EQ(3, communication->Write(request, sizeof(request), 1));
    const auto expected = FakeCommunication::BuildInformationReply(LegacyPmx::Get(1));
    EXPECT_EQ(expected, ReadOnce(static_cast<int>(expected.size())));
}

TEST_F(AcknowledgingCommunicationTest, IdentityIsTheWrappedConnections)
{
    EXPECT_EQ(inner->GetHandle(), communication->GetHandle());
    EXPECT_EQ("Fake", communication->GetName());
    EXPECT_TRUE(communication->IsDevice(inner->GetHandle()));
    int other = 3;
    EXPECT_FALSE(communication->IsDevice(&other));
}

// A report longer than 64 bytes is the wrapped connection's to refuse, not acknowledged.
TEST_F(AcknowledgingCommunicationTest, OversizedWriteIsLeftToTheWrappedConnection)
{
    const std::vector<uint8_t> oversized(65, 0x05);
    EXPECT_EQ(-8, communication->Write(oversized.data(), oversized.size(), 1));
    EXPECT_EQ(std::vector<uint8_t>{0xEE}, ReadOnce(0));
}
