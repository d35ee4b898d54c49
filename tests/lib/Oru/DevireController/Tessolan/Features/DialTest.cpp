// The protocol-backed dial: value tables, the report rules around a brake request and the brake write.
#include "Oru/DevireController/Tessolan/Features/Dial.h"

#include "Oru/DevireController/IValueFilterProvider.h"
#include "Oru/DevireController/ModuleTaskQueue.h"
#include "Oru/DevireController/Tessolan/CommunicationProtocolTessolan.h"

#include "support/Borrowed.h"
#include "support/HexBytes.h"
#include "support/RecordingProtocol.h"
#include "support/ScriptedCommunication.h"
#include "support/WritePassDriver.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Features::DialEventArgs;
using Oru::DevireController::Tessolan::CommunicationProtocolTessolan;
using Oru::DevireController::Tessolan::Features::Dial;
using Oru::Testing::RecordingProtocol;
using Oru::Testing::ScriptedCommunication;
using Oru::Testing::ToHex;
using Oru::Testing::WaitInOrder;

namespace {

class TimesTen : public IValueFilterProvider
{
public:
    int GetFilteredValue(int value) const override { return value * 10; }
};

// "value/brake" of every changed signal.
class DialTest : public ::testing::Test
{
protected:
    DialTest()
    {
        QObject::connect(&dial, &Features::DialFeature::changed, [this](const DialEventArgs& args) {
            EXPECT_EQ(0, args.index);
            events.push_back(std::to_string(args.value) + (args.brake ? "/on" : "/off"));
        });
    }

    std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

    Dial dial;
    std::vector<std::string> events;
};

// This thread constructs the task queue, so every transaction runs when its future is waited on.
class DialWriteTest : public DialTest
{
protected:
    std::vector<std::string> Written() const
    {
        std::vector<std::string> written;
        for (const auto& write : communication.Writes())
            written.push_back(ToHex(write.bytes));
        return written;
    }

    void WritePass()
    {
        std::vector<std::future<void>> futures;
        dial.WriteModified(protocol, futures);
        WaitInOrder(futures);
    }

    ModuleTaskQueue queue;
    ScriptedCommunication communication;
    CommunicationProtocolTessolan protocol{queue, Oru::Testing::Borrowed(communication), {}};
};

} // namespace

// Without a filter a movement byte reads as a signed step; a filter sees that signed step.
TEST_F(DialTest, ValueTableReadsMovementBytesAsSignedSteps)
{
    EXPECT_EQ(-1, dial.GetFilteredValue(0xFF));
    EXPECT_EQ(-128, dial.GetFilteredValue(0x80));
    EXPECT_EQ(127, dial.GetFilteredValue(0x7F));
    EXPECT_EQ(3, dial.GetFilteredValue(3));

    dial.SetValue(static_cast<int8_t>(0xFF), false);
    EXPECT_EQ(std::vector<std::string>{"-1/off"}, TakeEvents());
    EXPECT_EQ(-1, dial.GetValue());

    const TimesTen filter;
    dial.SetFilter(&filter);
    EXPECT_EQ(-10, dial.GetFilteredValue(0xFF));
    EXPECT_EQ(-1280, dial.GetFilteredValue(0x80));
    dial.SetValue(4, false);
    EXPECT_EQ(std::vector<std::string>{"40/off"}, TakeEvents());

    dial.SetFilter(nullptr);
    EXPECT_EQ(-1, dial.GetFilteredValue(0xFF));

    const Dial filtered(&filter);
    EXPECT_EQ(20, filtered.GetFilteredValue(2));
}

TEST_F(DialTest, ReportWithoutNewsRaisesNothing)
{
    dial.SetValue(0, false);
    EXPECT_TRUE(TakeEvents().empty());
    dial.SetValue(0, true);
    EXPECT_EQ(std::vector<std::string>{"0/on"}, TakeEvents());
    EXPECT_TRUE(dial.GetBrake());
    dial.SetValue(0, true);
    EXPECT_TRUE(TakeEvents().empty());
    dial.SetValue(0, false);
    EXPECT_EQ(std::vector<std::string>{"0/off"}, TakeEvents());
}

// Movements made before the module brakes are dropped, also the ones after them until the dial rests.
TEST_F(DialTest, BrakeRequestDropsMovementsUntilTheModuleBrakesAndTheDialRests)
{
    dial.SetBrake(true);
    dial.SetValue(3, false);
    EXPECT_TRUE(TakeEvents().empty());
    // Discarding: a movement is dropped although the brake is on now.
    dial.SetValue(2, true);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_FALSE(dial.GetBrake());
    dial.SetValue(0, true);
    EXPECT_EQ(std::vector<std::string>{"0/on"}, TakeEvents());
    dial.SetValue(5, true);
    EXPECT_EQ(std::vector<std::string>{"5/on"}, TakeEvents());
}

// A rest report before the brake ends nothing: without a movement the request starts no discarding.
TEST_F(DialTest, RestReportsWhileBrakeIsPendingStartNoDiscarding)
{
    dial.SetBrake(true);
    dial.SetValue(0, false);
    dial.SetValue(7, true);
    EXPECT_EQ(std::vector<std::string>{"7/on"}, TakeEvents());
}

TEST_F(DialWriteTest, NothingIsWrittenWithoutARequest)
{
    std::vector<std::future<void>> futures;
    dial.WriteModified(protocol, futures);
    EXPECT_TRUE(futures.empty());
    EXPECT_TRUE(communication.Writes().empty());
}

// The acknowledgement of exactly the request ends it: a later pass sends nothing.
TEST_F(DialWriteTest, AcknowledgedBrakeRequestIsWrittenOnce)
{
    communication.OnRequest(0x08, 0x01, {{ScriptedCommunication::Acknowledgement(0x08, 0x01)}});
    dial.SetBrake(true);
    ASSERT_TRUE(dial.IsDirty());
    WritePass();
    EXPECT_EQ(std::vector<std::string>{"08 01 00"}, Written());
    EXPECT_EQ(1, communication.Writes()[0].tries);
    EXPECT_FALSE(dial.IsDirty());
    WritePass();
    EXPECT_EQ(1u, communication.Writes().size());
}

// Every outcome that is not that acknowledgement keeps the request for the next pass.
TEST_F(DialWriteTest, UnacknowledgedBrakeRequestIsWrittenAgain)
{
    const struct
    {
        const char* name;
        std::vector<ScriptedCommunication::Answer> answers;
    } cases[] = {
        {"time-out", {}},
        {"invalid acknowledgement", {{ScriptedCommunication::BadAcknowledgement(0x08, 0x01, 0xAA, 0x54)}}},
    };
    for (const auto& c : cases) {
        ModuleTaskQueue queue;
        ScriptedCommunication module;
        module.SetSilence(ScriptedCommunication::Silence::TimeOutAtOnce);
        module.OnRequest(0x08, 0x01, c.answers);
        CommunicationProtocolTessolan refused(queue, Oru::Testing::Borrowed(module), {});
        Dial braking;
        braking.SetBrake(true);
        std::size_t firstPassWrites = 0;
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<std::future<void>> futures;
            braking.WriteModified(refused, futures);
            WaitInOrder(futures);
            EXPECT_TRUE(braking.IsDirty()) << c.name;
            if (pass == 0)
                firstPassWrites = module.Writes().size();
        }
        // A time-out is retried within the transaction, so a pass may write more than once.
        ASSERT_GE(firstPassWrites, 1u) << c.name;
        ASSERT_EQ(2 * firstPassWrites, module.Writes().size()) << c.name;
        EXPECT_EQ("08 01 00", ToHex(module.Writes().back().bytes)) << c.name;
    }
}

// A release asked for while the brake request travelled is not cleared by the brake's acknowledgement.
TEST_F(DialWriteTest, RequestChangedInFlightIsWrittenAgain)
{
    communication.OnRequest(0x08, 0x00, {{ScriptedCommunication::Acknowledgement(0x08, 0x00)}});
    communication.OnRequest(0x08, 0x01, {{ScriptedCommunication::Acknowledgement(0x08, 0x01)}});
    dial.SetValue(0, true);
    dial.SetBrake(false);
    std::vector<std::future<void>> futures;
    dial.WriteModified(protocol, futures);
    // The module lets go on its own, and the program asks for the brake again.
    dial.SetValue(0, false);
    dial.SetBrake(true);
    WaitInOrder(futures);
    EXPECT_TRUE(dial.IsDirty());
    WritePass();
    EXPECT_EQ((std::vector<std::string>{"08 00 00", "08 01 00"}), Written());
    EXPECT_FALSE(dial.IsDirty());
}

// An exception of the transaction reaches the waiter and keeps the request.
TEST_F(DialTest, TransactionExceptionReachesTheWaiter)
{
    RecordingProtocol recording;
    recording.OnRequest(0x08, 0x01, {RecordingProtocol::Throws});
    dial.SetBrake(true);
    std::vector<std::future<void>> futures;
    dial.WriteModified(recording, futures);
    ASSERT_EQ(1u, futures.size());
    EXPECT_THROW(futures[0].get(), std::runtime_error);
    EXPECT_TRUE(dial.IsDirty());
    const auto requests = recording.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_TRUE(requests[0].withReplyBuffer);
    EXPECT_EQ(100, requests[0].timeoutMs);
    EXPECT_EQ(1, requests[0].tries);
}
