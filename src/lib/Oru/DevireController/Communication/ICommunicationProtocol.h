// The command channel of one module: requests sent, replies and result codes returned as futures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace Oru::DevireController::Communication {

// Callable from any thread: the operations only copy their arguments and
// queue the work on the module's task queue. A future of a call made on the
// task queue's own thread is deferred and must be waited on, or the work never
// runs.
class ICommunicationProtocol
{
public:
    virtual ~ICommunicationProtocol() = default;

    virtual std::string GetId() const = 0;
    // Drains notifications left from an earlier run of the host program: the
    // number of reads made after the stop request, or 0 when none was pending.
    virtual std::future<int> ClearPendingNotifications(int timeoutMs) = 0;
    // Sends one request of `length` bytes (at most 64) and waits up to
    // `timeoutMs` per attempt for its reply, with `tries` extra attempts.
    // `result`, when not null, receives the reply (an acknowledgement cut to
    // 5 bytes). The future holds the bytes written or a negative
    // CommunicationError code. `length` 0 only reads (a notification poll);
    // `timeoutMs` 0 only writes.
    virtual std::future<int> TransmitCommand(const void* packet, std::size_t length,
                                             const std::shared_ptr<std::vector<uint8_t>>& result, int timeoutMs,
                                             int tries) = 0;
    // Records at once, on the caller's thread, that a button changed.
    virtual void NotifyButtonChanged() = 0;
};

// The result of a transaction's future. A deferred one runs now; a queued
// one that no dispatcher ran within the task queue's default task wait gives
// the time-out result, so that no write pass waits without a bound.
int AwaitTransaction(std::future<int>& transaction);

} // namespace Oru::DevireController::Communication
