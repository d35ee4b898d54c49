// A connected control module: features, communication, information, callback lists, task queue and blink rhythm.
#pragma once

#include "Oru/DevireController/Communication/ICommunication.h"
#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/Feature.h"
#include "Oru/DevireController/Features/IBlinkUpdater.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/DevireController/IModuleMonitoring.h"
#include "Oru/DevireController/ModuleInformation.h"
#include "Oru/DevireController/ModuleTaskQueue.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/Wy/Core/SourceInfo.h"
#include "Oru/Wy/Core/System/Delegate.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

namespace Oru::DevireController {

namespace Communication {
class ICommunicationProtocol;
}
namespace Features {
class FeaturesVisitor;
class ConstFeaturesVisitor;
} // namespace Features

class IValueFilterProvider;
class Module;

// Called after a write pass in which a feature reported a changed button.
using ButtonsUpdatedCallback = std::function<void(const Module&)>;

// The module does no packet input or output itself: the protocol module
// derives from it and overrides the start, notification, stop, input and
// write operations. Every transaction with the hardware runs on the thread
// that dispatches the task queue (the thread inside WaitInputEvents).
//
// Features and callback lists are not locked: they are filled while the
// module is configured, before Start, and only read afterwards.
class Module : public ModuleTaskQueue, public Features::IBlinkUpdater, public IModuleMonitoring
{
public:
    // Builds the module and its reference counts in one allocation; no input
    // or output happens. `onButtonsUpdated` is kept by reference: its owner
    // keeps it alive for the module's whole life. An empty one throws
    // PreCondition, and the communication is destroyed.
    static std::shared_ptr<Module> Create(std::unique_ptr<Communication::ICommunication>&& communication,
                                          const std::shared_ptr<ModuleInformation>& information,
                                          const ButtonsUpdatedCallback& onButtonsUpdated, ILogger* logger);

    // Stops, releases the communication and discards the tasks still queued.
    ~Module() override;

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    Module(Module&&) = delete;
    Module& operator=(Module&&) = delete;

    // Called with the module and a negative communication result code.
    Oru::Wy::Core::Delegate<void(Module&, int)> OnError;
    // Called by Disconnect before the module stops.
    Oru::Wy::Core::Delegate<void(Module&)> OnDisconnected;
    // Called once the module has started.
    Oru::Wy::Core::Delegate<void(Module&)> OnReady;
    // Called after input events changed a feature.
    Oru::Wy::Core::Delegate<void(Module&)> OnInputChanged;

    // Records that a button changed during the current write pass.
    void NotifyButtonChanged() override;

    // Adds the default feature set of the module's type, which writes nothing
    // to the hardware; the filters may be empty and are not used. A type
    // outside the table throws before anything is added.
    virtual void AddFeatures(const std::shared_ptr<IValueFilterProvider>& leverFilter,
                             const std::shared_ptr<IValueFilterProvider>& dialFilter);
    // 0xFFFF stops the blink updater and keeps the rhythm as it was; any other
    // value is set on the dispatching thread, and the call waits for it.
    // Without a blink updater it throws the missing-feature exception.
    void SetBlinkInterval(uint16_t milliseconds) override;
    // The base version records the flag, marks the module started, runs the
    // start callbacks and returns a future without state.
    virtual std::future<void> Start(bool notificationsOff);
    virtual std::future<void> StartNotifications();
    virtual std::future<void> StopNotifications();
    // Marks the module stopping and wakes its dispatcher; waits for nothing.
    virtual void Stop();
    // Destroys the communication; a second call does nothing. While another
    // thread is inside WaitInputEvents it first waits for that call to end,
    // since the dispatcher's transfer uses the communication.
    virtual void Wait();
    // Dispatches the task queue on the calling thread for up to
    // `milliseconds`, shortened by the blink rhythm: true when the idle
    // function asked to return or the blink flag is raised.
    virtual bool WaitInputEvents(int milliseconds);
    // Toggles the blink phase when the blink flag is raised.
    virtual void ProcessInputEvents();
    // One write pass; the base version writes nothing.
    virtual void WriteModified(std::vector<std::future<void>>& futures);
    // Runs a write pass and waits for its futures; the first failure is rethrown.
    virtual void WaitPending();
    // Waits for the futures of write passes in order, skipping empty ones; the
    // first failure is rethrown and the futures after it are released unwaited.
    static void WaitInOrder(std::vector<std::future<void>>& futures);
    // Writes every feature through `protocol`, then calls the buttons-updated
    // callback once when a feature reported a changed button.
    virtual void WriteModified(Communication::ICommunicationProtocol& protocol,
                               std::vector<std::future<void>>& futures);

    std::size_t TaskQueueSize() const override;
    int TotalTaskCounter() const override;
    std::size_t InputEventQueueSize() const override;
    int TotalInputEventCounter() const override;

    // Calls every disconnect callback, then Stop.
    void Disconnect();

    // An empty pointer throws PreCondition. No check for duplicates.
    void AddFeature(const std::shared_ptr<Features::Feature>& value);
    bool HasFeatures() const { return !_features.empty(); }

    // Whether some feature is an F (of type F or derived from it).
    template <class F>
    bool Has() const
    {
        return Find<F>() != nullptr;
    }

    // The first feature, in order of addition, that is an F; otherwise
    // DevireControllerException "Missing Feature <F> in this Module <name>".
    template <class F>
    F& Get() const
    {
        if (F* feature = Find<F>())
            return *feature;
        ThrowMissingFeature(typeid(F).name(), ORU_SOURCE_INFO);
    }

    template <class F>
    std::shared_ptr<F> GetPointer() const
    {
        for (const auto& feature : _features) {
            if (auto found = std::dynamic_pointer_cast<F>(feature))
                return found;
        }
        ThrowMissingFeature(typeid(F).name(), ORU_SOURCE_INFO);
    }

    // Calls every feature's Accept in order of addition.
    void Accept(Features::FeaturesVisitor& visitor);
    void Accept(const Features::ConstFeaturesVisitor& visitor) const;

    // These four throw DevireControllerException "no communication in module
    // 0x<address>" after Wait.
    Communication::ICommunication& GetCommunication() const;
    void* GetHandle() const;
    std::string GetShortName() const;
    // The handle as printed by "%p", a blank and the communication's name.
    std::string GetId() const;

    // False after Wait.
    bool HasDevice(void* device) const;
    std::string GetName() const;
    ModuleType GetType() const;
    const std::shared_ptr<ModuleInformation>& GetInformation() const;

    // Keys of a type; every key has one LED (the jog module's single LED is
    // the LED feature's own). Throws DevireControllerException for a value
    // outside the type table.
    static int GetKeysCount(ModuleType type);
    static int GetIconsCount(ModuleType type);
    // Index of the first key that shows an icon.
    static int GetIconKeyOffset(ModuleType type);

protected:
    // The constructing thread becomes the task queue's dispatching thread.
    Module(std::unique_ptr<Communication::ICommunication>&& communication,
           const std::shared_ptr<ModuleInformation>& information, const ButtonsUpdatedCallback& onButtonsUpdated,
           ILogger* logger);

    const ButtonsUpdatedCallback& _onButtonsUpdated;
    // Not owned; may be null.
    ILogger* _logger;
    // Cleared at the start of every write pass and set by the features
    // through the protocol; atomic because a feature may report from a
    // transaction's thread.
    std::atomic<bool> _buttonsChanged{false};
    // Guards the _communication pointer, which Wait empties while the bus's
    // removal path may ask HasDevice on another thread. Take the
    // communication through GetCommunication.
    mutable std::mutex _communicationMutex;
    std::unique_ptr<Communication::ICommunication> _communication;
    // Guards the communication's life against a dispatch on another thread:
    // held by the thread inside WaitInputEvents for the whole call and by
    // Wait while it takes the communication away; recursive, so that the
    // dispatching thread itself may call Wait.
    std::recursive_mutex _dispatchMutex;
    std::shared_ptr<ModuleInformation> _information;
    // In order of addition; never holds an empty pointer.
    std::vector<std::shared_ptr<Features::Feature>> _features;
    // 0 created, 1 started, 2 stopping or stopped.
    std::atomic<int> _runState{0};
    bool _notificationsStopped = false;

private:
    template <class F>
    F* Find() const
    {
        for (const auto& feature : _features) {
            if (auto* found = dynamic_cast<F*>(feature.get()))
                return found;
        }
        return nullptr;
    }

    [[noreturn]] void ThrowMissingFeature(const char* typeName, Oru::Wy::Core::SourceInfo source) const;
    [[noreturn]] void ThrowNoCommunication(Oru::Wy::Core::SourceInfo source) const;

    // Calls `read` with the communication under its lock, so that Wait cannot
    // destroy it meanwhile; after Wait it throws the no-communication exception
    // from `source`.
    template <class Read>
    decltype(auto) WithCommunication(Read&& read, Oru::Wy::Core::SourceInfo source) const
    {
        std::lock_guard<std::mutex> lock(_communicationMutex);
        if (!_communication)
            ThrowNoCommunication(source);
        return read(*_communication);
    }

    // Posts a task that only wakes a dispatcher that waits on an empty queue.
    void PostWakeUp();
};

} // namespace Oru::DevireController
