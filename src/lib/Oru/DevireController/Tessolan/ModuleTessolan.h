// The module that speaks the Tessolan packet protocol: start, information, notification polling, input and write passes.
#pragma once

#include "Oru/DevireController/Communication/ICommunicationProtocolEventListener.h"
#include "Oru/DevireController/Features/Jobs/CommandProtocolFactory.h"
#include "Oru/DevireController/Module.h"
#include "Oru/Wy/Core/System/ConcurrentQueue.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <ostream>
#include <vector>

namespace Oru::DevireController::Tessolan {

// Notifications are read on the thread that dispatches the task queue and
// applied on the program's thread; the two meet only in the input-event
// queue and the atomic counter. The last ticket and the last state are
// touched only on the dispatching thread.
class ModuleTessolan : public Module,
                       public Communication::ICommunicationProtocolEventListener,
                       public std::enable_shared_from_this<ModuleTessolan>
{
public:
    // No input or output happens; an empty buttons-updated function throws PreCondition.
    // Threads: any.
    static std::shared_ptr<ModuleTessolan> Create(std::unique_ptr<Communication::ICommunication>&& communication,
                                                  const std::shared_ptr<ModuleInformation>& information,
                                                  const ButtonsUpdatedCallback& onButtonsUpdated, ILogger* logger);

    ~ModuleTessolan() override;

    // Threads: any.
    ModuleInformation* GetInfo();
    // Threads: any.
    const ModuleInformation* GetInfo() const;

    // Threads: bus, main, before the module is listed.
    void AddFeatures(const std::shared_ptr<IValueFilterProvider>& leverFilter,
                     const std::shared_ptr<IValueFilterProvider>& dialFilter) override;
    // Queues the clear of old notifications; waiting on the future reads the
    // information, marks the module started and starts the notifications
    // unless `notificationsOff`.
    // Threads: main.
    std::future<void> Start(bool notificationsOff) override;
    // Threads: main.
    std::future<void> StartNotifications() override;
    // Sends the notification period and, once acknowledged, installs the poll.
    // Threads: main, dispatcher.
    std::future<void> StartNotifications(Communication::ICommunicationProtocol& protocol);
    // Threads: main.
    std::future<void> StopNotifications() override;
    // Threads: any.
    void Stop() override;
    // Threads: dispatcher.
    bool WaitInputEvents(int milliseconds) override;
    // Applies every queued notification on the calling thread.
    // Threads: main.
    void ProcessInputEvents() override;
    // Threads: main.
    void WriteModified(std::vector<std::future<void>>& futures) override;
    using Module::WriteModified;

    // Threads: dispatcher.
    bool ReceivedStatusEventAsync(const std::vector<uint8_t>& packet) override;

    // Threads: any.
    std::size_t InputEventQueueSize() const override;
    // Threads: any.
    int TotalInputEventCounter() const override;

    // Threads: any.
    static int GetIconIndexForKey(ModuleType type, int key);

    // The dial movement handed to the dial for a sum of queued movements:
    // clamped to a signed byte, since wrapping would reverse the direction.
    // Threads: any.
    static int8_t SaturateDialSum(int sum);

protected:
    ModuleTessolan(std::unique_ptr<Communication::ICommunication>&& communication,
                   const std::shared_ptr<ModuleInformation>& information,
                   const ButtonsUpdatedCallback& onButtonsUpdated, ILogger* logger);

private:
    std::future<bool> ReadInfo(Communication::ICommunicationProtocol& protocol);
    std::shared_ptr<Communication::ICommunicationProtocol> MakeProtocol(bool withListener);

    Oru::DevireController::Features::CommandProtocolFactory _commandProtocolFactory;
    Oru::Wy::Core::ConcurrentQueue<std::vector<uint8_t>> _inputEvents;
    std::atomic<int> _totalInputEvents{0};
    uint16_t _lastTicket = 0;
    std::vector<uint8_t> _lastState;
};

// The handle as a pointer, a blank and the short name.
std::ostream& operator<<(std::ostream& stream, const ModuleTessolan& module);

} // namespace Oru::DevireController::Tessolan
