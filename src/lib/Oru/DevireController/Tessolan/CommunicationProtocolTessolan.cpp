// The Tessolan command transaction and the drain of pending notifications.
#include "Oru/DevireController/Tessolan/CommunicationProtocolTessolan.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Communication/ICommunication.h"
#include "Oru/DevireController/ModuleTaskQueue.h"
#include "Oru/DevireController/Tessolan/Command/Packet.h"
#include "Oru/DevireController/Tessolan/Command/Packets.h"
#include "Oru/DevireController/Tessolan/Command/Replies.h"

#include <array>
#include <chrono>
#include <cstring>
#include <utility>

namespace Oru::DevireController::Tessolan {

using Communication::CommunicationError;
using Communication::ICommunication;

namespace {

using Clock = std::chrono::steady_clock;
using Report = std::vector<uint8_t>;

// [cmd][sub][02][AA][55]
constexpr std::size_t AcknowledgementSize = Protocol::Header + 2;

// The task queue orders posts by arrival and ignores their stamp: no clock read per post.
constexpr Clock::time_point NoStamp{};

std::future<int> Ready(int value)
{
    std::promise<int> promise;
    promise.set_value(value);
    return promise.get_future();
}

// What is left of `timeout` after `elapsed`, rounded up: a remainder below one
// millisecond must not become 0, which means no limit at the transport.
int RemainingMilliseconds(std::chrono::milliseconds timeout, Clock::duration elapsed)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(timeout - elapsed);
    return static_cast<int>(left.count());
}

struct Transaction
{
    std::array<uint8_t, Protocol::ReportSize> packet;
    std::size_t length;
    std::shared_ptr<Report> result;
    int timeoutMs;
    int tries;
};

// Runs the attempts; the reports that were not the reply go to `pending`.
int Exchange(ICommunication& communication, const Transaction& t, Report& buffer, std::vector<Report>& pending)
{
    // No request written yet: a poll never has a reply.
    int written = -2;
    const std::chrono::milliseconds timeout(t.timeoutMs);
    for (int attempt = 0; attempt <= t.tries; ++attempt) {
        if (t.length != 0) {
            const int count = communication.Write(t.packet.data(), t.length, 1);
            if (count < 0)
                return count;
            // Nothing or part of the request went out: a short write, never a success.
            if (count != static_cast<int>(t.length))
                return CommunicationError::IoError;
            written = count;
        }

        const Clock::time_point start = Clock::now();
        int remaining = t.timeoutMs;
        for (;;) {
            const int count = communication.Read(buffer, remaining, 2);
            // A vanished device cannot answer a later attempt either.
            if (count == CommunicationError::NoDevice)
                return count;
            if (count < 0)
                break;
            if (static_cast<std::size_t>(count) != buffer.size()) {
                if (t.result)
                    *t.result = buffer;
                return CommunicationError::Overflow;
            }
            // An empty read is no report: keep reading while time is left.
            if (count > 0) {
                const bool mayBeReply = count >= static_cast<int>(Protocol::Header) && written > 2;
                const Command::ReplyKind kind = mayBeReply
                                                    ? Command::ClassifyReply(t.packet[0], t.packet[1],
                                                                             buffer.data(), buffer.size())
                                                    : Command::ReplyKind::Unrelated;
                if (kind == Command::ReplyKind::Acknowledgement) {
                    buffer.resize(AcknowledgementSize);
                    return written;
                }
                if (kind == Command::ReplyKind::FailedAcknowledgement) {
                    if (t.result)
                        *t.result = buffer;
                    return CommunicationError::NotSupported;
                }
                if (kind == Command::ReplyKind::Data)
                    return written;

                pending.push_back(std::move(buffer));
                buffer.clear();
                if (t.length == 0)
                    return 0;
            }
            const Clock::duration elapsed = Clock::now() - start;
            if (elapsed >= timeout)
                break;
            remaining = RemainingMilliseconds(timeout, elapsed);
        }
    }
    return CommunicationError::Timeout;
}

} // namespace

CommunicationProtocolTessolan::CommunicationProtocolTessolan(ModuleTaskQueue& taskQueue,
                                                             std::shared_ptr<ICommunication> communication,
                                                             const std::weak_ptr<Listener>& listener)
    : CommunicationProtocol(taskQueue, std::move(communication)), _shared(std::make_shared<Shared>())
{
    _shared->listener = listener;
}

int CommunicationProtocolTessolan::GetLastFailure() const
{
    return _shared->lastFailure.load();
}

void CommunicationProtocolTessolan::NotifyButtonChanged()
{
    _taskQueue.NotifyButtonChanged();
}

std::future<int> CommunicationProtocolTessolan::TransmitCommand(const void* packet, std::size_t length,
                                                                const std::shared_ptr<Report>& result,
                                                                int timeoutMs, int tries)
{
    _shared->lastFailure.store(0);

    const auto* bytes = static_cast<const uint8_t*>(packet);
    // A report is at most 64 bytes; a longer request is refused like any other invalid one.
    const bool invalid = length == 1 || length == 2 || length > Protocol::ReportSize ||
                         (length != 0 && (bytes == nullptr || bytes[2] >= length || bytes[2] > 64)) ||
                         timeoutMs < 0 || tries < 0;
    if (invalid)
        return Ready(CommunicationError::InvalidParam);

    Transaction transaction{};
    if (length != 0)
        std::memcpy(transaction.packet.data(), bytes, length);
    transaction.length = length;
    transaction.result = result;
    transaction.timeoutMs = timeoutMs;
    transaction.tries = tries;

    std::shared_ptr<ICommunication> communication = _communication;
    std::shared_ptr<Shared> shared = _shared;

    if (timeoutMs == 0) {
        if (length == 0)
            return Ready(0);
        return _taskQueue.AddTask(
            [communication, shared, transaction] {
                const int count = communication->Write(transaction.packet.data(), transaction.length, 1);
                if (count < 0)
                    shared->lastFailure.store(count);
                return count;
            },
            NoStamp);
    }

    return _taskQueue.AddTask(
        [communication, shared, transaction] {
            Report buffer;
            std::vector<Report> pending;
            int code = Exchange(*communication, transaction, buffer, pending);

            if (const std::shared_ptr<Listener> listener = shared->listener.lock()) {
                bool taken = false;
                for (const Report& report : pending)
                    taken = listener->ReceivedStatusEventAsync(report) || taken;
                if (transaction.length == 0 && code == 0 && !taken)
                    code = CommunicationError::Timeout;
            }

            if (code < 0)
                shared->lastFailure.store(code);
            else if (transaction.result)
                *transaction.result = buffer;
            return code;
        },
        NoStamp);
}

std::future<int> CommunicationProtocolTessolan::ClearPendingNotifications(int timeoutMs)
{
    std::shared_ptr<ICommunication> communication = _communication;
    return _taskQueue.AddTask(
        [communication, timeoutMs] {
            Report buffer;
            const int first = communication->Read(buffer, timeoutMs, 1);
            if (!Command::IsNotification(buffer.data(), buffer.size()))
                return 0;

            const Command::StateFrequencyPacket stop = Command::StateFrequencyPacket::Off();
            communication->Write(stop.GetBytes(), stop.GetSize(), 1);
            if (first < 0)
                return 0;

            // A read that returns nothing also means the time-out passed: it
            // ends the drain as a failed read does, or a transport that
            // answers 0 at once would keep it going for ever.
            int reads = 0;
            int count = 0;
            do {
                count = communication->Read(buffer, timeoutMs, 1);
                ++reads;
            } while (count > 0);
            return reads;
        },
        NoStamp);
}

} // namespace Oru::DevireController::Tessolan
