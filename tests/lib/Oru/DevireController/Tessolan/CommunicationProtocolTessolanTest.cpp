// The command transaction: replies, acknowledgements, retries, polls, the listener and the drain of notifications.
#include "Oru/DevireController/Tessolan/CommunicationProtocolTessolan.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/ModuleTaskQueue.h"

#include "support/Borrowed.h"
#include "support/HexBytes.h"
#include "support/ScriptedCommunication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Tessolan;
using namespace std::chrono_literals;
using Oru::DevireController::Communication::CommunicationError;
using Oru::Testing::HexBytes;
using Oru::Testing::ScriptedCommunication;
using Oru::Testing::ToHex;

namespace {

using Report = std::vector<uint8_t>;

// Records what it is offered; accepts or refuses as told.
class RecordingListener : public Communication::ICommunicationProtocolEventListener
{
public:
    explicit RecordingListener(ScriptedCommunication& communication) : _communication(communication) {}

    bool ReceivedStatusEventAsync(const Report& packet) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _offered.push_back(packet);
        _readsBefore.push_back(_communication.Reads().size());
        if (_throws)
            throw std::runtime_error("listener failed");
        return _accepts;
    }

    void Accept(bool accepts) { _accepts = accepts; }
    void Throw() { _throws = true; }

    std::vector<Report> Offered() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _offered;
    }
    // How many reads the connection had seen when each report was offered.
    std::vector<std::size_t> ReadsBefore() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _readsBefore;
    }

private:
    ScriptedCommunication& _communication;
    mutable std::mutex _mutex;
    std::vector<Report> _offered;
    std::vector<std::size_t> _readsBefore;
    bool _accepts = true;
    bool _throws = false;
};

// A request [00][00][03] with three colour bytes: 6 bytes written.
const Report LedRequest = HexBytes("00 00 03 01 02 03");
const Report Notification = ScriptedCommunication::Notification(0, 5, {1, 1, 2});

// This thread constructs the queue, so it is the dispatching thread: every
// transaction runs inside the wait for its future.
class TransactionTest : public ::testing::Test
{
protected:
    int Transmit(const Report& request, int timeoutMs = 20, int tries = 1,
                 const std::shared_ptr<Report>& result = nullptr)
    {
        return protocol.TransmitCommand(request.data(), request.size(), result, timeoutMs, tries).get();
    }

    int Poll(int timeoutMs = 20, int tries = 0, const std::shared_ptr<Report>& result = nullptr)
    {
        return protocol.TransmitCommand(nullptr, 0, result, timeoutMs, tries).get();
    }

    ModuleTaskQueue queue;
    ScriptedCommunication communication;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>(communication);
    CommunicationProtocolTessolan protocol{queue, Oru::Testing::Borrowed(communication), listener};
};

} // namespace

TEST_F(TransactionTest, AcknowledgedRequestGivesTheWrittenLengthAndFiveAcknowledgementBytes)
{
    // A module reads 64-byte reports; a transport may also deliver the five bytes alone.
    for (const Report& acknowledgement : {ScriptedCommunication::Acknowledgement(0, 0), HexBytes("00 00 02 AA 55")}) {
        communication.OnRequest(0, 0, {{acknowledgement}});
        auto result = std::make_shared<Report>();
        EXPECT_EQ(6, Transmit(LedRequest, 20, 1, result));
        EXPECT_EQ("00 00 02 AA 55", ToHex(*result));
        EXPECT_EQ(0, protocol.GetLastFailure());
    }
    const auto writes = communication.Writes();
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ(LedRequest, writes[0].bytes);
    EXPECT_EQ(1, writes[0].tries);
    EXPECT_TRUE(listener->Offered().empty());
}

// A reply with the request's command and sub-command but without AA 55 is a refusal, not a reason to retry.
TEST_F(TransactionTest, InvalidAcknowledgementGivesMinus12WithTheReply)
{
    const struct
    {
        const char* name;
        Report reply;
    } cases[] = {
        {"AA 54", ScriptedCommunication::BadAcknowledgement(0, 0, 0xAA, 0x54)},
        {"00 55", ScriptedCommunication::BadAcknowledgement(0, 0, 0x00, 0x55)},
        {"three bytes", HexBytes("00 00 02")},
        {"four bytes", HexBytes("00 00 02 AA")},
    };
    for (const auto& c : cases) {
        ScriptedCommunication module;
        CommunicationProtocolTessolan refused(queue, Oru::Testing::Borrowed(module), listener);
        module.OnRequest(0, 0, {{c.reply}});
        auto result = std::make_shared<Report>();
        EXPECT_EQ(CommunicationError::NotSupported,
                  refused.TransmitCommand(LedRequest.data(), LedRequest.size(), result, 20, 1).get())
            << c.name;
        EXPECT_EQ(c.reply, *result) << c.name;
        EXPECT_EQ(CommunicationError::NotSupported, refused.GetLastFailure()) << c.name;
        EXPECT_EQ(1u, module.Writes().size()) << c.name;
    }
}

TEST_F(TransactionTest, DataReplyIsHandedBackWhole)
{
    Report reply = HexBytes("04 00 16 03 00 0E");
    reply.resize(64, 0x41);
    communication.OnRequest(4, 0, {{reply}});
    auto result = std::make_shared<Report>();
    EXPECT_EQ(3, Transmit(HexBytes("04 00 00"), 20, 1, result));
    EXPECT_EQ(reply, *result);
}

// Reports that are not the reply must reach the listener after the transaction, in arrival order, none lost.
TEST_F(TransactionTest, ReportsBeforeTheReplyAreOfferedAfterItInArrivalOrder)
{
    const Report second = ScriptedCommunication::Notification(0, 6);
    const Report otherCommand = ScriptedCommunication::Acknowledgement(1, 5);
    communication.OnRequest(0, 0, {{Notification, otherCommand, second, ScriptedCommunication::Acknowledgement(0, 0)}});
    auto result = std::make_shared<Report>();
    EXPECT_EQ(6, Transmit(LedRequest, 20, 1, result));
    EXPECT_EQ("00 00 02 AA 55", ToHex(*result));
    EXPECT_EQ((std::vector<Report>{Notification, otherCommand, second}), listener->Offered());
    // All four reports had been read before the first was offered.
    EXPECT_EQ((std::vector<std::size_t>{4, 4, 4}), listener->ReadsBefore());
}

// The reply to another sub-command of the same command is not this request's reply.
TEST_F(TransactionTest, ReplyMustMatchCommandAndSubCommand)
{
    const Report otherGroup = ScriptedCommunication::Acknowledgement(0, 1);
    communication.OnRequest(0, 0, {{otherGroup}});
    EXPECT_EQ(CommunicationError::Timeout, Transmit(LedRequest, 10, 0));
    EXPECT_EQ((std::vector<Report>{otherGroup}), listener->Offered());
}

TEST_F(TransactionTest, TimedOutAttemptWritesTheRequestAgain)
{
    communication.OnRequest(0, 0, {{}, {ScriptedCommunication::Acknowledgement(0, 0)}});
    EXPECT_EQ(6, Transmit(LedRequest, 20, 1));
    const auto writes = communication.Writes();
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ(LedRequest, writes[1].bytes);
    EXPECT_GE(writes[1].time - writes[0].time, 20ms);
    EXPECT_EQ(0, protocol.GetLastFailure());
}

// A silent module gets tries + 1 attempts, each a full time-out apart, then -7.
TEST_F(TransactionTest, SilentModuleTimesOutAfterTheLastAttempt)
{
    for (const int tries : {0, 1, 2}) {
        ScriptedCommunication module;
        CommunicationProtocolTessolan silent(queue, Oru::Testing::Borrowed(module), listener);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(CommunicationError::Timeout,
                  silent.TransmitCommand(LedRequest.data(), LedRequest.size(), nullptr, 20, tries).get());
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(CommunicationError::Timeout, silent.GetLastFailure());
        const auto writes = module.Writes();
        ASSERT_EQ(static_cast<std::size_t>(tries + 1), writes.size()) << tries;
        for (std::size_t i = 1; i < writes.size(); ++i)
            EXPECT_GE(writes[i].time - writes[i - 1].time, 20ms) << tries;
        EXPECT_GE(elapsed, (tries + 1) * 20ms);
        for (const auto& read : module.Reads())
            EXPECT_EQ(2, read.tries);
    }
}

// A transport that times out early must be asked again for the rest of the attempt's time, not for all of it.
TEST_F(TransactionTest, ReadsAfterAnotherReportAskOnlyForTheRemainingTime)
{
    communication.OnRequest(0, 0, {{Notification}});
    EXPECT_EQ(CommunicationError::Timeout, Transmit(LedRequest, 30, 0));
    const auto reads = communication.Reads();
    ASSERT_EQ(2u, reads.size());
    EXPECT_EQ(30, reads[0].timeoutMs);
    EXPECT_GE(reads[1].timeoutMs, 1);
    EXPECT_LE(reads[1].timeoutMs, 30);
}

TEST_F(TransactionTest, InvalidArgumentsAreRefusedAtOnceWithoutWriting)
{
    const Report dataLength65 = [] {
        Report r(64, 0);
        r[2] = 65;
        return r;
    }();
    const Report lengthEqualToSize = HexBytes("00 00 04 01");
    const Report tooLong(65, 0);
    const struct
    {
        const char* name;
        const void* packet;
        std::size_t length;
        int timeoutMs;
        int tries;
    } cases[] = {
        {"length 1", LedRequest.data(), 1, 20, 1},
        {"length 2", LedRequest.data(), 2, 20, 1},
        {"null packet", nullptr, 6, 20, 1},
        {"data length 65", dataLength65.data(), dataLength65.size(), 20, 1},
        {"data length equal to length", lengthEqualToSize.data(), lengthEqualToSize.size(), 20, 1},
        {"longer than a report", tooLong.data(), tooLong.size(), 20, 1},
        {"negative time-out", LedRequest.data(), LedRequest.size(), -1, 1},
        {"negative tries", LedRequest.data(), LedRequest.size(), 20, -1},
        {"poll with negative time-out", nullptr, 0, -1, 0},
    };
    for (const auto& c : cases) {
        std::future<int> future = protocol.TransmitCommand(c.packet, c.length, nullptr, c.timeoutMs, c.tries);
        ASSERT_EQ(std::future_status::ready, future.wait_for(0s)) << c.name;
        EXPECT_EQ(CommunicationError::InvalidParam, future.get()) << c.name;
    }
    EXPECT_TRUE(communication.Writes().empty());
    EXPECT_TRUE(communication.Reads().empty());
}

TEST_F(TransactionTest, FailedWriteEndsTheTransactionAtOnce)
{
    const struct
    {
        const char* name;
        int written;
        int expected;
    } cases[] = {
        {"transport error", CommunicationError::Pipe, CommunicationError::Pipe},
        {"short write", 2, CommunicationError::IoError},
        // Nothing written is no success either.
        {"nothing written", 0, CommunicationError::IoError},
    };
    for (const auto& c : cases) {
        ScriptedCommunication module;
        CommunicationProtocolTessolan failing(queue, Oru::Testing::Borrowed(module), listener);
        module.SetWriteResult(c.written);
        EXPECT_EQ(c.expected, failing.TransmitCommand(LedRequest.data(), LedRequest.size(), nullptr, 20, 2).get())
            << c.name;
        EXPECT_EQ(c.expected, failing.GetLastFailure()) << c.name;
        EXPECT_EQ(1u, module.Writes().size()) << c.name;
        EXPECT_TRUE(module.Reads().empty()) << c.name;
    }
}

TEST_F(TransactionTest, ReadWhoseCountDisagreesWithItsBytesGivesMinus8)
{
    const Report acknowledgement = ScriptedCommunication::Acknowledgement(0, 0);
    communication.OnRequest(0, 0, {{ScriptedCommunication::Incoming(acknowledgement, 10)}});
    auto result = std::make_shared<Report>();
    EXPECT_EQ(CommunicationError::Overflow, Transmit(LedRequest, 20, 1, result));
    EXPECT_EQ(acknowledgement, *result);
    EXPECT_EQ(CommunicationError::Overflow, protocol.GetLastFailure());
}

TEST_F(TransactionTest, WithoutTimeOutTheRequestIsOnlyWritten)
{
    EXPECT_EQ(6, Transmit(LedRequest, 0, 3));
    ASSERT_EQ(1u, communication.Writes().size());
    EXPECT_EQ(1, communication.Writes()[0].tries);
    EXPECT_TRUE(communication.Reads().empty());
    EXPECT_EQ(0, protocol.GetLastFailure());

    communication.SetWriteResult(CommunicationError::NoDevice);
    EXPECT_EQ(CommunicationError::NoDevice, Transmit(LedRequest, 0, 0));
    EXPECT_EQ(CommunicationError::NoDevice, protocol.GetLastFailure());
}

TEST_F(TransactionTest, NothingToWriteAndNoTimeGivesZeroAtOnce)
{
    std::future<int> future = protocol.TransmitCommand(nullptr, 0, nullptr, 0, 0);
    ASSERT_EQ(std::future_status::ready, future.wait_for(0s));
    EXPECT_EQ(0, future.get());
    EXPECT_TRUE(communication.Reads().empty());
}

// The reset happens when the next transaction is requested, so an old failure is not reported for it.
TEST_F(TransactionTest, LastFailureIsResetByTheNextRequest)
{
    EXPECT_EQ(CommunicationError::Timeout, Transmit(LedRequest, 5, 0));
    EXPECT_EQ(CommunicationError::Timeout, protocol.GetLastFailure());
    communication.OnRequest(0, 0, {{ScriptedCommunication::Acknowledgement(0, 0)}});
    std::future<int> next = protocol.TransmitCommand(LedRequest.data(), LedRequest.size(), nullptr, 20, 0);
    EXPECT_EQ(0, protocol.GetLastFailure());
    EXPECT_EQ(6, next.get());
}

TEST_F(TransactionTest, PollThatReadsAnAcceptedNotificationGivesZero)
{
    communication.Send(Notification);
    auto result = std::make_shared<Report>(HexBytes("01 02 03"));
    EXPECT_EQ(0, Poll(20, 0, result));
    EXPECT_EQ((std::vector<Report>{Notification}), listener->Offered());
    // The notification was moved to the listener: the buffer handed back is empty.
    EXPECT_TRUE(result->empty());
    EXPECT_TRUE(communication.Writes().empty());
}

TEST_F(TransactionTest, PollEndsWithTheFirstReport)
{
    communication.Send(Notification);
    communication.Send(ScriptedCommunication::Notification(0, 6));
    EXPECT_EQ(0, Poll(20, 3));
    EXPECT_EQ(1u, listener->Offered().size());
    EXPECT_EQ(1u, communication.Unread());
}

TEST_F(TransactionTest, PollOfARefusedReportGivesMinus7)
{
    listener->Accept(false);
    communication.Send(HexBytes("05 02 04 0C 00 34 12"));
    EXPECT_EQ(CommunicationError::Timeout, Poll());
    EXPECT_EQ(1u, listener->Offered().size());
    EXPECT_EQ(CommunicationError::Timeout, protocol.GetLastFailure());
}

TEST_F(TransactionTest, QuietPollGivesMinus7AfterOneReadPerAttempt)
{
    EXPECT_EQ(CommunicationError::Timeout, Poll(10, 2));
    EXPECT_EQ(3u, communication.Reads().size());
    EXPECT_TRUE(listener->Offered().empty());
}

// Without a listener, or once it is gone, reports are dropped and a poll that read one succeeds.
TEST_F(TransactionTest, PollWithoutListenerDropsTheReport)
{
    CommunicationProtocolTessolan withoutListener(queue, Oru::Testing::Borrowed(communication), {});
    communication.Send(Notification);
    EXPECT_EQ(0, withoutListener.TransmitCommand(nullptr, 0, nullptr, 20, 0).get());

    auto gone = std::make_shared<RecordingListener>(communication);
    CommunicationProtocolTessolan listenerGone(queue, Oru::Testing::Borrowed(communication), gone);
    std::future<int> poll = listenerGone.TransmitCommand(nullptr, 0, nullptr, 20, 0);
    gone.reset();
    communication.Send(Notification);
    EXPECT_EQ(0, poll.get());
    EXPECT_EQ(0u, communication.Unread());
}

// A transport that answers "nothing" at once must not make the transaction collect empty reports.
TEST_F(TransactionTest, EmptyReadsAreNoReports)
{
    communication.SetSilence(ScriptedCommunication::Silence::NothingAtOnce);
    EXPECT_EQ(CommunicationError::Timeout, Poll(10, 0));
    EXPECT_TRUE(listener->Offered().empty());
    // It kept reading until the attempt's time was up.
    EXPECT_GT(communication.Reads().size(), 1u);

    EXPECT_EQ(CommunicationError::Timeout, Transmit(LedRequest, 5, 1));
    EXPECT_EQ(2u, communication.Writes().size());
    EXPECT_TRUE(listener->Offered().empty());
    // The last part of a millisecond must not turn into 0, which the transport takes as no limit.
    for (const auto& read : communication.Reads())
        ASSERT_GE(read.timeoutMs, 1);
}

// "Nothing within the time-out" from the transport counts as silence, like a time-out.
TEST_F(TransactionTest, TransportThatWaitsAndReturnsNothingTimesOut)
{
    communication.SetSilence(ScriptedCommunication::Silence::Nothing);
    EXPECT_EQ(CommunicationError::Timeout, Transmit(LedRequest, 10, 1));
    EXPECT_EQ(2u, communication.Writes().size());
}

// A vanished device fails with its own code at once, so that the poll can disconnect the module.
TEST_F(TransactionTest, GoneDeviceGivesMinus4)
{
    communication.SetGone();
    EXPECT_EQ(CommunicationError::NoDevice, Transmit(LedRequest, 20, 2));
    EXPECT_EQ(1u, communication.Writes().size());
    EXPECT_EQ(CommunicationError::NoDevice, Poll(20, 2));
    EXPECT_EQ(1u, communication.Reads().size());
    EXPECT_EQ(CommunicationError::NoDevice, protocol.GetLastFailure());
}

// Reports read before the device went away still reach the listener.
TEST_F(TransactionTest, ReportsReadBeforeTheDeviceWentAreStillOffered)
{
    communication.OnRequest(0, 0, {{Notification}});
    std::thread unplug([&] {
        while (communication.Reads().empty())
            std::this_thread::yield();
        communication.SetGone();
    });
    EXPECT_EQ(CommunicationError::NoDevice, Transmit(LedRequest, 500, 0));
    unplug.join();
    EXPECT_EQ((std::vector<Report>{Notification}), listener->Offered());
}

TEST_F(TransactionTest, ListenerFailureReachesTheFuture)
{
    listener->Throw();
    communication.Send(Notification);
    EXPECT_THROW(Poll(), std::runtime_error);
}

// Requested on the dispatching thread, the transaction is deferred: nothing happens until its future is waited on.
TEST_F(TransactionTest, RequestOnTheDispatchingThreadRunsInsideTheWait)
{
    communication.OnRequest(0, 0, {{ScriptedCommunication::Acknowledgement(0, 0)}});
    std::future<int> future = protocol.TransmitCommand(LedRequest.data(), LedRequest.size(), nullptr, 20, 1);
    EXPECT_EQ(std::future_status::deferred, future.wait_for(0s));
    EXPECT_TRUE(communication.Writes().empty());
    EXPECT_EQ(0u, queue.GetQueuedTaskCount());
    EXPECT_EQ(6, future.get());
    EXPECT_EQ(1u, communication.Writes().size());
}

// A transaction requested from another thread waits for the dispatcher and runs on it.
TEST_F(TransactionTest, ForeignRequestRunsOnTheDispatchingThread)
{
    communication.OnRequest(0, 0, {{ScriptedCommunication::Acknowledgement(0, 0)}});
    std::future<int> future;
    std::thread requester(
        [&] { future = protocol.TransmitCommand(LedRequest.data(), LedRequest.size(), nullptr, 20, 1); });
    requester.join();
    EXPECT_EQ(std::future_status::timeout, future.wait_for(0s));
    EXPECT_TRUE(communication.Writes().empty());
    queue.DispatchTasks(0);
    EXPECT_EQ(6, future.get());
    ASSERT_EQ(1u, communication.Writes().size());
    EXPECT_EQ(std::this_thread::get_id(), communication.Writes()[0].thread);
    EXPECT_EQ(std::this_thread::get_id(), communication.Reads()[0].thread);
}

namespace {
class CountingQueue : public ModuleTaskQueue
{
public:
    void NotifyButtonChanged() override { ++notified; }
    int notified = 0;
};
} // namespace

TEST(CommunicationProtocolTessolanTest, ButtonChangesGoToTheTaskQueueAtOnce)
{
    CountingQueue queue;
    ScriptedCommunication communication;
    CommunicationProtocolTessolan protocol(queue, Oru::Testing::Borrowed(communication), {});
    protocol.NotifyButtonChanged();
    protocol.NotifyButtonChanged();
    EXPECT_EQ(2, queue.notified);
    EXPECT_EQ(0u, queue.GetQueuedTaskCount());
}

TEST(CommunicationProtocolTessolanTest, IdIsTheHandleAndTheName)
{
    ModuleTaskQueue queue;
    ScriptedCommunication named(reinterpret_cast<void*>(0x1234), "Usb");
    ScriptedCommunication unnamed(reinterpret_cast<void*>(0xbeef), "");
    EXPECT_EQ("0x1234 Usb", CommunicationProtocolTessolan(queue, Oru::Testing::Borrowed(named), {}).GetId());
    EXPECT_EQ("0xbeef ", CommunicationProtocolTessolan(queue, Oru::Testing::Borrowed(unnamed), {}).GetId());
}

// Transactions hold what they share with the protocol object: it may go before they run.
TEST(CommunicationProtocolTessolanTest, TransactionOutlivesItsProtocolObject)
{
    ModuleTaskQueue queue;
    ScriptedCommunication communication;
    auto listener = std::make_shared<RecordingListener>(communication);
    communication.Send(Notification);
    std::future<int> poll;
    {
        CommunicationProtocolTessolan protocol(queue, Oru::Testing::Borrowed(communication), listener);
        poll = protocol.TransmitCommand(nullptr, 0, nullptr, 20, 0);
    }
    EXPECT_EQ(0, poll.get());
    EXPECT_EQ(1u, listener->Offered().size());
}

namespace {
class DrainTest : public ::testing::Test
{
protected:
    ModuleTaskQueue queue;
    ScriptedCommunication communication;
    CommunicationProtocolTessolan protocol{queue, Oru::Testing::Borrowed(communication), {}};
};
} // namespace

TEST_F(DrainTest, QuietModuleGivesZeroAndWritesNothing)
{
    EXPECT_EQ(0, protocol.ClearPendingNotifications(10).get());
    EXPECT_TRUE(communication.Writes().empty());
    ASSERT_EQ(1u, communication.Reads().size());
    EXPECT_EQ(10, communication.Reads()[0].timeoutMs);
    EXPECT_EQ(1, communication.Reads()[0].tries);
}

TEST_F(DrainTest, BusyModuleGetsTheStopPacketOnceAndIsReadUntilQuiet)
{
    for (uint16_t ticket = 1; ticket <= 4; ++ticket)
        communication.Send(ScriptedCommunication::Notification(0, ticket));
    // Three more notifications after the first, then the failing read.
    EXPECT_EQ(4, protocol.ClearPendingNotifications(10).get());
    const auto writes = communication.Writes();
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ("06 03 02 FF FF", ToHex(writes[0].bytes));
    EXPECT_EQ(1, writes[0].tries);
    EXPECT_EQ(0u, communication.Unread());
}

// Only a real notification means the module is sending: anything else is no reason to stop it.
TEST_F(DrainTest, ReportThatIsNoNotificationMeansNothingIsPending)
{
    Report shortNotification = Notification;
    shortNotification.pop_back();
    Report wrongLength = Notification;
    wrongLength[2] = 60;
    for (const Report& report : {ScriptedCommunication::Acknowledgement(6, 3), shortNotification, wrongLength}) {
        communication.Send(report);
        EXPECT_EQ(0, protocol.ClearPendingNotifications(10).get()) << ToHex(report);
    }
    EXPECT_TRUE(communication.Writes().empty());
}

// A transport that reports "nothing" instead of a time-out must still end the drain.
TEST_F(DrainTest, ReadOfNothingEndsTheDrain)
{
    communication.SetSilence(ScriptedCommunication::Silence::NothingAtOnce);
    communication.Send(Notification);
    communication.Send(Notification);
    EXPECT_EQ(2, protocol.ClearPendingNotifications(10).get());
    EXPECT_EQ(1u, communication.Writes().size());
}

// A stop packet that cannot be written does not end the drain: the module may still be sending.
TEST_F(DrainTest, FailedStopPacketIsNotChecked)
{
    communication.SetWriteResult(CommunicationError::Pipe);
    communication.Send(Notification);
    communication.Send(Notification);
    EXPECT_EQ(2, protocol.ClearPendingNotifications(10).get());
}
