// The Tessolan command transaction: write, read until the reply, retry, hand the rest to the listener.
#pragma once

#include "Oru/DevireController/Communication/CommunicationProtocol.h"
#include "Oru/DevireController/Communication/ICommunicationProtocolEventListener.h"

#include <atomic>
#include <memory>

namespace Oru::DevireController::Tessolan {

// A short-lived object per batch of a module's work. It holds no lock and
// starts no thread: every transaction runs on the thread that dispatches the
// module's task queue, one at a time. Queued transactions share the
// listener, the last failure and the communication with the object, so
// they stay sound even when the object or the module goes before they run.
class CommunicationProtocolTessolan : public Communication::CommunicationProtocol
{
public:
    using Listener = Communication::ICommunicationProtocolEventListener;

    // `listener` may be empty; a listener that is gone when a transaction
    // ends is skipped.
    CommunicationProtocolTessolan(ModuleTaskQueue& taskQueue,
                                  std::shared_ptr<Communication::ICommunication> communication,
                                  const std::weak_ptr<Listener>& listener);

    std::future<int> ClearPendingNotifications(int timeoutMs) override;
    std::future<int> TransmitCommand(const void* packet, std::size_t length,
                                     const std::shared_ptr<std::vector<uint8_t>>& result, int timeoutMs,
                                     int tries) override;
    void NotifyButtonChanged() override;

    // The code of the most recent failed transaction, 0 when none; read it
    // after waiting for the futures.
    int GetLastFailure() const;

private:
    struct Shared
    {
        std::weak_ptr<Listener> listener;
        // Reset by the caller's thread when a transaction is requested,
        // written by the task-queue thread when one fails.
        std::atomic<int> lastFailure{0};
    };

    std::shared_ptr<Shared> _shared;
};

} // namespace Oru::DevireController::Tessolan
