// The debounce writes of lever and jog modules: command bytes, when marks clear, retries and refused types.
#include "Oru/DevireController/Tessolan/Features/Hysteresis.h"

#include "support/HexBytes.h"
#include "support/RecordingProtocol.h"
#include "support/WritePassDriver.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Tessolan::Features::Hysteresis;
using Oru::Testing::RecordingProtocol;
using Oru::Testing::ToHex;
using Oru::Testing::WaitInOrder;
using Sent = std::vector<std::string>;

namespace {

// Each test gets a fresh lever and an empty recording, since gtest builds a new fixture per test.
// A test changes settings, runs a write pass and compares the recorded reports as hex strings, so
// an empty list means that nothing was left to send.
class HysteresisTest : public ::testing::Test
{
protected:
    // One write pass whose futures are waited for; the reports it started.
    Sent Pass(Hysteresis& hysteresis)
    {
        std::vector<std::future<void>> futures;
        hysteresis.WriteModified(protocol, futures);
        // Waiting is part of the pass: the result check that clears a mark runs only when the
        // future is waited for.
        WaitInOrder(futures);
        return TakeSent();
    }

    // Empties the recording after copying it, so each comparison sees only the reports sent since
    // the last call.
    Sent TakeSent()
    {
        Sent sent;
        for (const auto& report : protocol.Sent())
            sent.push_back(ToHex(report));
        protocol.ClearSent();
        return sent;
    }

    RecordingProtocol protocol;
    Hysteresis lever{ModuleType::C_TBar};
};

// Catches a refusal thrown by WriteModified itself, before there is a future to wait for. Any
// other exception type escapes and fails the test.
std::string WriteMessage(Hysteresis& hysteresis, RecordingProtocol& protocol)
{
    std::vector<std::future<void>> futures;
    try {
        hysteresis.WriteModified(protocol, futures);
    } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
        return e.what();
    }
    return "no exception";
}

} // namespace

TEST_F(HysteresisTest, FirstWriteArmsTheLeverOnceItsFutureWasWaitedFor)
{
    // A new object starts out marked, so the arming report goes out without a call to Enable.
    EXPECT_EQ(Sent{"0A 00 00"}, Pass(lever));
    EXPECT_EQ(Sent{}, Pass(lever));
}

TEST_F(HysteresisTest, JogModuleArmsTheDial)
{
    Hysteresis jog(ModuleType::D_Jog);
    std::vector<std::future<void>> futures;
    jog.WriteModified(protocol, futures);
    ASSERT_EQ(1u, futures.size());
    const auto requests = protocol.Requests();
    // ASSERT stops the test here, because requests[0] below would be out of range on an empty
    // list.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("0A 01 00", ToHex(requests[0].bytes));
    EXPECT_FALSE(requests[0].withReplyBuffer);
    EXPECT_EQ(100, requests[0].timeoutMs);
    EXPECT_EQ(1, requests[0].tries);
}

// The mark clears only in the check: a pass whose futures were never waited for is repeated.
TEST_F(HysteresisTest, UnwaitedArmingIsSentAgain)
{
    {
        // The inner scope destroys the futures unwaited, so the check never runs and the mark
        // stays.
        std::vector<std::future<void>> dropped;
        lever.WriteModified(protocol, dropped);
    }
    EXPECT_EQ(Sent{"0A 00 00"}, TakeSent());
    EXPECT_EQ(Sent{"0A 00 00"}, Pass(lever));
}

TEST_F(HysteresisTest, FailedArmingIsNotRetriedButAnExceptionKeepsIt)
{
    // A failure result still counts as an answer: the check clears the mark and the second pass is
    // empty.
    protocol.OnRequest(0x0A, 0x00, {-7});
    EXPECT_EQ(Sent{"0A 00 00"}, Pass(lever));
    EXPECT_EQ(Sent{}, Pass(lever));

    Hysteresis throwing(ModuleType::C_TBar);
    protocol.OnRequest(0x0A, 0x00, {RecordingProtocol::Throws, 3});
    std::vector<std::future<void>> futures;
    throwing.WriteModified(protocol, futures);
    // The exception surfaces through the future before the mark is cleared, so the next pass arms
    // again.
    EXPECT_THROW(WaitInOrder(futures), std::runtime_error);
    TakeSent();
    EXPECT_EQ(Sent{"0A 00 00"}, Pass(throwing));
}

// Enable marks only after Disable, so enabling twice writes once.
TEST_F(HysteresisTest, EnableAfterDisableArmsAgain)
{
    Pass(lever);
    // The lever is already enabled, so this call sets no mark.
    lever.Enable();
    EXPECT_EQ(Sent{}, Pass(lever));
    lever.Disable();
    EXPECT_EQ(Sent{}, Pass(lever));
    lever.Enable();
    lever.Enable();
    EXPECT_EQ(Sent{"0A 00 00"}, Pass(lever));
    EXPECT_EQ(Sent{}, Pass(lever));
}

TEST_F(HysteresisTest, ParametersGoOutAsTheLeversTimeAndSpan)
{
    Pass(lever);
    // The time goes out low byte first, followed by the span: 1800 is 0x0708, sent as 08 07, then
    // 03.
    lever.SetDebounceParameters(1800, 3);
    EXPECT_EQ(Sent{"06 00 06 00 00 00 08 07 03"}, Pass(lever));
    EXPECT_EQ(Sent{}, Pass(lever));
    lever.SetDebounceParameters(0x1234, 0x56);
    EXPECT_EQ(Sent{"06 00 06 00 00 00 34 12 56"}, Pass(lever));
}

// Acknowledged (9) and answered-but-refused (-12) end the parameters; anything else sends them again.
TEST_F(HysteresisTest, ParameterResultsDecideTheRepeat)
{
    const struct
    {
        int result;
        bool repeated;
    } cases[] = {{9, false}, {-12, false}, {-7, true}, {-4, true}, {3, true}};
    for (const auto& c : cases) {
        RecordingProtocol module;
        Hysteresis hysteresis(ModuleType::C_TBar);
        hysteresis.SetDebounceParameters(100, 2);
        // The scripted result answers the first parameter write, and 9 lets a repeat succeed. With
        // -7, pass one sends arming and parameters and pass two the parameters again, three
        // reports; with -12 pass two is empty, leaving two.
        module.OnRequest(0x06, 0x00, {c.result, 9});
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<std::future<void>> futures;
            hysteresis.WriteModified(module, futures);
            WaitInOrder(futures);
        }
        // Pass one: arming and parameters; pass two: the parameters again or nothing.
        EXPECT_EQ(c.repeated ? 3u : 2u, module.Sent().size()) << c.result;
    }
}

// A setting made while its write travels survives that write's check.
TEST_F(HysteresisTest, MarkSetDuringAWriteSurvivesItsCheck)
{
    Pass(lever);
    lever.SetDebounceParameters(1000, 1);
    std::vector<std::future<void>> futures;
    lever.WriteModified(protocol, futures);
    // The write already under way carries 1000 and 1. Its check must not clear the marks set here,
    // or 2000 (0x07D0, sent as D0 07) and the new arming would be lost.
    lever.SetDebounceParameters(2000, 2);
    lever.Disable();
    lever.Enable();
    WaitInOrder(futures);
    TakeSent();
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ((Sent{"0A 00 00", "06 00 06 00 00 00 D0 07 02"}), Pass(lever));
    EXPECT_EQ(Sent{}, Pass(lever));
}

TEST_F(HysteresisTest, OtherModuleTypesAreRefused)
{
    for (const ModuleType type : {ModuleType::A_10Buttons, ModuleType::B_7Buttons, ModuleType::E_10Buttons}) {
        // Construction accepts these types; the refusal comes only from the write.
        Hysteresis other(type);
        EXPECT_EQ("PreCondition false&&\"Should never get here\"", WriteMessage(other, protocol))
            << ModuleTypeHelper::ToString(type);
    }
    EXPECT_TRUE(TakeSent().empty());

    Hysteresis jog(ModuleType::D_Jog);
    // Sends the arming first, so the refusal below can come only from the parameters.
    Pass(jog);
    jog.SetDebounceParameters(1800, 3);
    EXPECT_EQ("PreCondition false&&\"Module types not handled\"", WriteMessage(jog, protocol));
    EXPECT_TRUE(TakeSent().empty());
}
