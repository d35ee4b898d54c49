// The Tessolan module over a scripted connection: start, polling, notification filtering, input events and write-pass errors.
#include "Oru/DevireController/Tessolan/ModuleTessolan.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/F4KeysFeatureTessolan.h"
#include "Oru/DevireController/Tessolan/Features/Flash.h"
#include "Oru/DevireController/Tessolan/Features/Hysteresis.h"
#include "Oru/DevireController/Tessolan/Features/IconButtons.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"
#include "Oru/DevireController/Tessolan/Features/Oled.h"
#include "Oru/DevireController/Tessolan/Features/Keys.h"
#include "Oru/DevireController/Tessolan/Features/Leds.h"
#include "Oru/DevireController/Tessolan/ModuleInformationTessolan.h"

#include "support/HexBytes.h"
#include "support/RecordingLogger.h"
#include "support/ScriptedCommunication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Tessolan;
using Oru::DevireController::Communication::CommunicationError;
using Oru::Testing::RecordingLogger;
using Oru::Testing::ScriptedCommunication;
using Oru::Testing::ToHex;

namespace {

using Report = std::vector<uint8_t>;
namespace DF = Oru::DevireController::Features;
namespace TF = Oru::DevireController::Tessolan::Features;

// Builds a record that holds nothing but the type, low byte first. Position 0 is what the position
// change test later compares against.
ModuleInfoTessolan RecordOf(ModuleType type)
{
    ModuleInfoTessolan record{};
    record.type[0] = static_cast<uint8_t>(static_cast<uint16_t>(type) & 0xFF);
    record.type[1] = static_cast<uint8_t>(static_cast<uint16_t>(type) >> 8);
    record.position = 0;
    return record;
}

// The information reply padded to a full 64-byte report: the header, with the record's size as its
// third byte, then the record from byte 3. Byte 1 stays 0, which is the second header byte of this
// reply.
Report InformationReply(ModuleType type)
{
    Report reply(64, 0);
    reply[0] = 0x04;
    reply[2] = static_cast<uint8_t>(sizeof(ModuleInfoTessolan));
    const ModuleInfoTessolan record = RecordOf(type);
    std::memcpy(reply.data() + 3, &record, sizeof(record));
    return reply;
}

// Puts a dial movement into byte 37 of a notification; 1 is one step forward. The report is taken
// by value, so the caller's copy keeps its dial.
Report WithDial(Report report, uint8_t dial)
{
    report[37] = dial;
    return report;
}

// Searches for a part of a message, because the log lines carry more text than the tests spell
// out.
bool Contains(const std::vector<std::string>& messages, const std::string& text)
{
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.find(text) != std::string::npos; });
}

// This thread creates the module, so it dispatches the task queue: every
// transaction runs inside the wait for its future.
class ModuleTessolanTest : public ::testing::Test
{
protected:
    // Builds the module in the order the tests depend on: connection, information record,
    // features, then callbacks. The callbacks are attached before a test calls Start, so nothing
    // raised during the start is missed. The counters are not reset, so a test that calls Make
    // repeatedly must not rely on them.
    void Make(ModuleType type)
    {
        auto owned = std::make_unique<ScriptedCommunication>();
        // Ownership moves to the module below; the raw pointer is kept for scripting and may be
        // used only while the module holds the connection.
        communication = owned.get();
        // A request without a scripted answer fails with a timeout immediately, which keeps the
        // failure tests from waiting.
        communication->SetSilence(ScriptedCommunication::Silence::TimeOutAtOnce);
        auto information = std::make_shared<ModuleInformationTessolan>(RecordOf(type), 0x04D8, 0xF04F);
        module = ModuleTessolan::Create(std::move(owned), information, buttonsUpdated, &logger);
        module->AddFeatures(nullptr, nullptr);
        module->OnReady += [this](Module&) { ++ready; };
        module->OnError += [this](Module&, int code) { errors.push_back(code); };
        module->OnDisconnected += [this](Module&) { ++disconnected; };
        module->OnInputChanged += [this](Module&) { ++inputChanged; };
    }

    // Scripts the two answers that a start with notifications needs: the information reply to 04
    // 00 and the acknowledgement of the period sent with 06 03. A start without notifications uses
    // the first one alone.
    void AnswerStart(ModuleType type)
    {
        communication->OnRequest(0x04, 0x00, {{InformationReply(type)}});
        communication->OnRequest(0x06, 0x03, {{ScriptedCommunication::Acknowledgement(0x06, 0x03)}});
    }

    // Lists what went out in the order written, as hex text that can be compared directly.
    std::vector<std::string> WrittenHex() const
    {
        std::vector<std::string> hex;
        for (const auto& write : communication->Writes())
            hex.push_back(ToHex(write.bytes));
        return hex;
    }

    // Declared before the module because members are destroyed in reverse order: the module holds
    // the logger's address, so the logger has to go last.
    RecordingLogger logger;
    ButtonsUpdatedCallback buttonsUpdated = [](const Module&) {};
    // Not owned; it points into the module created by Make.
    ScriptedCommunication* communication = nullptr;
    std::shared_ptr<ModuleTessolan> module;
    int ready = 0;
    int disconnected = 0;
    int inputChanged = 0;
    std::vector<int> errors;
};

// Which protocol-backed features each module type gets: a missing one leaves its inputs or outputs dead.
TEST_F(ModuleTessolanTest, FeatureSetFollowsTheModuleType)
{
    // One row per module type, with a flag for each feature that must be present or absent. The
    // buttons flag marks types that have a buttons feature but no icon buttons.
    struct Case
    {
        ModuleType type;
        bool dial, lever, hysteresis, keys, f4, oled, iconButtons, flash, buttons;
    };
    const std::vector<Case> cases{
        {ModuleType::D_Jog, true, false, true, false, false, false, false, false, false},
        {ModuleType::C_TBar, false, true, true, true, false, true, true, true, false},
        {ModuleType::A_10Buttons, false, false, false, true, false, true, true, true, false},
        {ModuleType::G_10ButtonsV2, false, false, false, true, false, true, true, true, false},
        {ModuleType::B_7Buttons, false, false, false, true, false, true, true, true, false},
        {ModuleType::E_10Buttons, false, false, false, true, false, false, false, false, true},
        {ModuleType::F_4Buttons, false, false, false, true, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        Make(c.type);
        // The type name is added to each expectation because seven modules run through the same
        // lines.
        const char* name = ModuleTypeHelper::ToString(c.type);
        EXPECT_EQ(c.dial, module->Has<TF::Dial>()) << name;
        EXPECT_EQ(c.lever, module->Has<TF::Lever>()) << name;
        EXPECT_EQ(c.hysteresis, module->Has<TF::Hysteresis>()) << name;
        EXPECT_EQ(c.keys, module->Has<TF::Keys>()) << name;
        EXPECT_EQ(c.f4, module->Has<TF::F4KeysFeatureTessolan>()) << name;
        EXPECT_EQ(c.oled, module->Has<TF::Oled>()) << name;
        EXPECT_EQ(c.iconButtons, module->Has<TF::IconButtons>()) << name;
        EXPECT_EQ(c.flash, module->Has<TF::Flash>()) << name;
        // Icon buttons are buttons too.
        EXPECT_EQ(c.buttons || c.iconButtons, module->Has<DF::ButtonsFeature>()) << name;
        // Releases the module together with its connection before the next row builds its own; the
        // communication pointer must not be used until Make has set it again.
        module.reset();
    }
}

TEST_F(ModuleTessolanTest, StartReadsInformationThenSendsTheSmallestPeriod)
{
    Make(ModuleType::A_10Buttons);
    AnswerStart(ModuleType::A_10Buttons);
    // Waiting on the future is what runs the transactions, so no write may be expected before
    // get() returns.
    module->Start(false).get();

    EXPECT_EQ(ModuleState::Available, module->GetInfo()->GetState());
    EXPECT_EQ(1, ready);
    const auto writes = communication->Writes();
    // An ASSERT, because the lines below index into the list and would read past its end if a
    // write were absent.
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ("04 00 00", ToHex(writes[0].bytes));
    // The period is a two-byte value, low byte first, behind its length 02: 32 00 is 50 ms.
    EXPECT_EQ("06 03 02 32 00", ToHex(writes[1].bytes));
}

// Test-driver mode must neither start nor poll notifications.
TEST_F(ModuleTessolanTest, StartWithNotificationsOffSendsNoPeriodAndDoesNotPoll)
{
    Make(ModuleType::A_10Buttons);
    AnswerStart(ModuleType::A_10Buttons);
    // True turns the notifications off, so the acknowledgement scripted for the period is left
    // unused.
    module->Start(true).get();
    // The start itself reads from the connection, so its reads are counted first and the poll is
    // measured against that number.
    const std::size_t reads = communication->Reads().size();

    EXPECT_EQ(std::vector<std::string>{"04 00 00"}, WrittenHex());
    module->WaitInputEvents(5);
    EXPECT_EQ(reads, communication->Reads().size());
}

// A module whose features all ask for 100 ms (or nothing) must not get the 50 ms default.
TEST_F(ModuleTessolanTest, PeriodIsOneHundredWhenNoFeatureAsksForLess)
{
    Make(ModuleType::E_10Buttons);
    AnswerStart(ModuleType::E_10Buttons);
    module->Get<TF::Keys>().SetNotificationPeriod(100);
    // A period of 0 means the feature asks for nothing. It must be left out of the minimum,
    // otherwise 0 would win over 100.
    module->Get<TF::Leds>().SetNotificationPeriod(0);
    module->Get<DF::ButtonsFeature>().SetNotificationPeriod(100);
    module->Start(false).get();
    // 64 00 is 100 with the low byte first. The period is the last write of the start, hence
    // back().
    EXPECT_EQ("06 03 02 64 00", WrittenHex().back());
}

TEST_F(ModuleTessolanTest, FailedInformationReadFailsTheStart)
{
    Make(ModuleType::A_10Buttons);
    // No answer is scripted, so the information request times out and the exception comes out of
    // the start's future.
    EXPECT_THROW(module->Start(false).get(), DevireControllerException);
    EXPECT_EQ(0, ready);
    // The exception type does not tell the cause, so the timeout is looked up in the log.
    EXPECT_TRUE(Contains(logger.Messages(), CommunicationError::ToString(CommunicationError::Timeout)));
}

TEST_F(ModuleTessolanTest, UnacknowledgedPeriodFailsTheStart)
{
    Make(ModuleType::A_10Buttons);
    // Only the information request is answered. The start gets as far as the period and fails
    // there, for want of an acknowledgement.
    communication->OnRequest(0x04, 0x00, {{InformationReply(ModuleType::A_10Buttons)}});
    // Caught by hand instead of with EXPECT_THROW, because the message has to name the step that
    // failed.
    try {
        module->Start(false).get();
        FAIL() << "no exception";
    } catch (const DevireControllerException& error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("StartNotifications failed: "));
    }
}

// Two successive tickets and the log text expected for the second. The text is a part of the line,
// not the whole of it.
struct TicketCase
{
    uint16_t first;
    uint16_t second;
    const char* line;
};

// Stable test names: the default printer dumps the struct's bytes, padding and pointer included.
void PrintTo(const TicketCase& c, std::ostream* os)
{
    *os << c.first << "->" << c.second;
}

// Adds the ticket pair as a parameter to the module fixture, so that every pair runs as a test of
// its own with a new module.
class TicketGapTest : public ModuleTessolanTest, public ::testing::WithParamInterface<TicketCase>
{
};

TEST_P(TicketGapTest, GapIsLoggedWithCurrentAndOldTicket)
{
    Make(ModuleType::A_10Buttons);
    module->ReceivedStatusEventAsync(ScriptedCommunication::Notification(0, GetParam().first));
    // The changed key state makes this report differ from the first in more than its ticket, so it
    // is not taken for a repeat.
    module->ReceivedStatusEventAsync(ScriptedCommunication::Notification(0, GetParam().second, {1}));
    EXPECT_TRUE(Contains(logger.Messages(), GetParam().line)) << GetParam().line;
}

// The number of missing tickets is the difference less one: 8 - 5 - 1 = 2, and 5 - 5 - 1 = -1 for
// a ticket that comes twice. Across the wrap, 2 - 65535 is 3 modulo 65536, which again leaves 2.
INSTANTIATE_TEST_SUITE_P(Tickets, TicketGapTest,
                         ::testing::Values(TicketCase{5, 8, " missing 2 tickets (current: 8, old: 5)"},
                                           TicketCase{5, 5, " missing -1 tickets (current: 5, old: 5)"},
                                           // The difference is taken modulo 2^16.
                                           TicketCase{65535, 2, " missing 2 tickets (current: 2, old: 65535)"}));

TEST_F(ModuleTessolanTest, ConsecutiveTicketsLogNoGap)
{
    Make(ModuleType::A_10Buttons);
    module->ReceivedStatusEventAsync(ScriptedCommunication::Notification(0, 5));
    module->ReceivedStatusEventAsync(ScriptedCommunication::Notification(0, 6, {1}));
    // 6 - 5 - 1 is 0, and a gap of zero must not produce a line.
    EXPECT_FALSE(Contains(logger.Messages(), " missing "));
}

// A repeat with a new ticket is still a repeat; only dial movement keeps it.
TEST_F(ModuleTessolanTest, RepeatIsDroppedUnlessTheDialMoved)
{
    Make(ModuleType::D_Jog);
    EXPECT_TRUE(module->ReceivedStatusEventAsync(ScriptedCommunication::Notification(4, 1)));
    // Equal to the report before it except for the ticket, so it is dropped.
    EXPECT_FALSE(module->ReceivedStatusEventAsync(ScriptedCommunication::Notification(4, 2)));
    EXPECT_TRUE(module->ReceivedStatusEventAsync(WithDial(ScriptedCommunication::Notification(4, 3), 1)));
    // The same dial value as the report before, yet it is kept: each report carries its own step,
    // and dropping it would lose a movement.
    EXPECT_TRUE(module->ReceivedStatusEventAsync(WithDial(ScriptedCommunication::Notification(4, 4), 1)));
    EXPECT_EQ(3u, module->InputEventQueueSize());
    // The dropped repeat appears neither in the queue nor in the total.
    EXPECT_EQ(3, module->TotalInputEventCounter());
}

TEST_F(ModuleTessolanTest, ReportsThatAreNoNotificationAreNotTaken)
{
    Make(ModuleType::A_10Buttons);
    // One byte short, with an otherwise valid content; the other report has the full length but
    // the id of an information reply.
    Report shortReport = ScriptedCommunication::Notification(0, 1);
    shortReport.pop_back();
    Report reply = ScriptedCommunication::Notification(0, 1);
    reply[0] = 0x04;
    for (const Report& report : {shortReport, reply})
        EXPECT_FALSE(module->ReceivedStatusEventAsync(report)) << ToHex(report);
    EXPECT_EQ(0, module->TotalInputEventCounter());
}

// All queued movements reach the dial as one movement.
TEST_F(ModuleTessolanTest, DialMovementsOfOneCallAreSummed)
{
    Make(ModuleType::D_Jog);
    module->ReceivedStatusEventAsync(WithDial(ScriptedCommunication::Notification(4, 1), 1));
    module->ReceivedStatusEventAsync(WithDial(ScriptedCommunication::Notification(4, 2), 1));
    // The two movements of 1 are still queued at this point. One call takes them both, sets the
    // dial to 2, raises the change event once and leaves the queue empty.
    module->ProcessInputEvents();
    EXPECT_EQ(2, module->Get<TF::Dial>().GetValue());
    EXPECT_EQ(1, inputChanged);
    EXPECT_EQ(0u, module->InputEventQueueSize());
}

// A sum beyond a signed byte must not wrap into the opposite direction.
TEST(ModuleTessolanDialSum, SaturatesAtTheSignedByteRange)
{
    // Plain truncation to a signed byte would turn 128 into -128, 300 into 44 and -129 into 127.
    // Both limits are listed next to the first value beyond them.
    const std::vector<std::pair<int, int>> cases{{0, 0}, {127, 127}, {128, 127}, {300, 127},
                                                 {-128, -128}, {-129, -128}, {-5, -5}};
    for (const auto& [sum, expected] : cases)
        EXPECT_EQ(expected, ModuleTessolan::SaturateDialSum(sum)) << sum;
}

TEST_F(ModuleTessolanTest, KeyNotificationRaisesPressedAndReleased)
{
    Make(ModuleType::A_10Buttons);
    int pressed = 0;
    int released = 0;
    // Declared after the counters, so it is destroyed before them and its connections end while
    // the counters captured by reference still exist.
    QObject receiver;
    auto& keys = module->Get<TF::Keys>();
    QObject::connect(&keys, &TF::Keys::pressed, &receiver, [&] { ++pressed; });
    QObject::connect(&keys, &TF::Keys::released, &receiver, [&] { ++released; });

    // Key-state bytes as the module reports them: 2 went down, 4 went up.
    module->ReceivedStatusEventAsync(ScriptedCommunication::Notification(0, 1, {2}));
    // Each report is processed before the next arrives, which is why two input changes are
    // expected below rather than one.
    module->ProcessInputEvents();
    module->ReceivedStatusEventAsync(ScriptedCommunication::Notification(0, 2, {4}));
    module->ProcessInputEvents();
    EXPECT_EQ(1, pressed);
    EXPECT_EQ(1, released);
    EXPECT_EQ(2, inputChanged);
}

// One report of another module type must not stop the reports after it.
TEST_F(ModuleTessolanTest, NotificationOfAnotherTypeIsDroppedWithAWarning)
{
    Make(ModuleType::A_10Buttons);
    int pressed = 0;
    QObject receiver;
    QObject::connect(&module->Get<TF::Keys>(), &TF::Keys::pressed, &receiver, [&] { ++pressed; });

    // Type 3 is the T-bar, while the module is of type 0. Both reports carry the same key press,
    // so a count of 1 shows that only the matching one got through.
    module->ReceivedStatusEventAsync(ScriptedCommunication::Notification(3, 1, {2}));
    module->ReceivedStatusEventAsync(ScriptedCommunication::Notification(0, 2, {2}));
    EXPECT_NO_THROW(module->ProcessInputEvents());
    EXPECT_EQ(1, pressed);
    const auto records = logger.Records();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const auto& record) {
        // Level and text are tested on the same record; two separate searches could be satisfied
        // by two unrelated messages.
        return record.level == RecordingLogger::Level::Warning &&
               record.message.find("dropped") != std::string::npos;
    }));
}

TEST_F(ModuleTessolanTest, PollHandsTheNotificationToTheProgram)
{
    Make(ModuleType::A_10Buttons);
    AnswerStart(ModuleType::A_10Buttons);
    // Polling depends on a start with notifications; started with true, the wait would read
    // nothing.
    module->Start(false).get();
    communication->Send(ScriptedCommunication::Notification(0, 1, {1}));
    EXPECT_TRUE(module->WaitInputEvents(200));
    // Waiting only fills the queue. The notification stays there until ProcessInputEvents is
    // called.
    EXPECT_EQ(1u, module->InputEventQueueSize());
    EXPECT_TRUE(errors.empty());
}

// After the stop the idle function must read nothing more from the module.
TEST_F(ModuleTessolanTest, StopNotificationsEndsThePolling)
{
    Make(ModuleType::A_10Buttons);
    AnswerStart(ModuleType::A_10Buttons);
    module->Start(false).get();
    module->StopNotifications().get();
    // Counted after the stop, so reads that belong to the stop itself are not taken for polling.
    const std::size_t reads = communication->Reads().size();
    // A report is waiting at the connection, so the false result below comes from the stopped
    // polling and not from a lack of data.
    communication->Send(ScriptedCommunication::Notification(0, 1, {2}));
    EXPECT_FALSE(module->WaitInputEvents(5));
    EXPECT_EQ(reads, communication->Reads().size());
    EXPECT_EQ(0u, module->InputEventQueueSize());
}

TEST_F(ModuleTessolanTest, PositionChangeIsLoggedAtWarning)
{
    Make(ModuleType::A_10Buttons);
    // The last argument is the position: 5 here, against the 0 that RecordOf stored. The list of
    // key states is empty.
    module->ReceivedStatusEventAsync(ScriptedCommunication::Notification(0, 1, {}, 5));
    module->ProcessInputEvents();
    EXPECT_TRUE(Contains(logger.Messages(), " position changed 5 old "));
}

TEST_F(ModuleTessolanTest, PollOfAGoneDeviceDisconnectsTheModule)
{
    Make(ModuleType::A_10Buttons);
    AnswerStart(ModuleType::A_10Buttons);
    module->Start(false).get();
    // The device disappears only after a successful start, so the poll is the first to notice.
    communication->SetGone();
    module->WaitInputEvents(200);
    EXPECT_EQ(1, disconnected);
    // A lost device is reported through OnDisconnected alone; the error callback stays silent.
    EXPECT_TRUE(errors.empty());
}

// The write's failure is only known after its transactions ran: the last future reports it.
TEST_F(ModuleTessolanTest, UnansweredWriteReachesTheErrorCallbacks)
{
    Make(ModuleType::A_10Buttons);
    AnswerStart(ModuleType::A_10Buttons);
    // Started without notifications, so no poll adds traffic or errors of its own to this test.
    module->Start(true).get();
    // Marks the LEDs as changed, which gives the write pass something to send.
    module->Get<TF::Leds>().SetAll(DF::SystemColor::White);
    std::vector<std::future<void>> futures;
    module->WriteModified(futures);
    // Without futures the loop would do nothing, and the missing transactions would only show up
    // indirectly.
    ASSERT_FALSE(futures.empty());
    // Each future has to be waited for, since the wait runs its transaction. Exceptions are
    // swallowed because the test looks at the callbacks, not at how a single future ends.
    for (auto& future : futures) {
        try {
            future.get();
        } catch (const std::exception&) {
        }
    }
    // Compared as a whole list: the timeout must be reported exactly once, however many futures
    // the pass returned.
    EXPECT_EQ(std::vector<int>{CommunicationError::Timeout}, errors);
}

// A refused acknowledgement is repeated by the feature's own check, so it is no error to report.
TEST_F(ModuleTessolanTest, RefusedAcknowledgementIsNotReported)
{
    Make(ModuleType::A_10Buttons);
    // Answers every request with a refusal that carries the request's own two leading bytes, so it
    // is matched to the request and does not end in a timeout.
    communication->SetResponder([](const Report& request) {
        return ScriptedCommunication::Answer{ScriptedCommunication::BadAcknowledgement(request[0], request[1], 0, 0)};
    });
    module->Get<TF::Leds>().SetAll(DF::SystemColor::White);
    std::vector<std::future<void>> futures;
    module->WriteModified(futures);
    for (auto& future : futures) {
        try {
            future.get();
        } catch (const std::exception&) {
        }
    }
    EXPECT_TRUE(errors.empty());
    // Shows that reports really went out; otherwise the empty error list would also be met by a
    // pass that sent nothing.
    EXPECT_FALSE(communication->Writes().empty());
}

TEST_F(ModuleTessolanTest, StoppedModuleWritesNothing)
{
    Make(ModuleType::A_10Buttons);
    // The change is made before the stop, so there is pending output that the write pass has to
    // hold back.
    module->Get<TF::Leds>().SetAll(DF::SystemColor::White);
    module->Stop();
    std::vector<std::future<void>> futures;
    module->WriteModified(futures);
    // Neither a transaction may be queued nor a byte written, so the futures and the connection
    // are both checked.
    EXPECT_TRUE(futures.empty());
    EXPECT_TRUE(communication->Writes().empty());
}

} // namespace
