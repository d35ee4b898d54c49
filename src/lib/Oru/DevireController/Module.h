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
#include "Oru/Wy/Core/System/Mutex.h"
#include "Oru/Wy/Core/System/ThreadSafety.h"

#include <atomic>
#include <condition_variable>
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
// that dispatches the task queue (the thread inside WaitInputEvents); the
// queued transactions share the communication with the module, so a Wait
// on another thread never leaves them without it.
//
// Features and callback lists are filled while the module is configured,
// before it is listed by the controller, and only read afterwards.
class Module : public ModuleTaskQueue, public Features::IBlinkUpdater, public IModuleMonitoring
{
public:
    // The run state's values.
    enum RunState : int
    {
        Created = 0,
        Started = 1,
        Stopped = 2,
    };

    // Builds the module and its reference counts in one allocation; no input
    // or output happens. `onButtonsUpdated` is copied. An empty one throws
    // PreCondition, and the communication is destroyed.
    // Threads: any.
    static std::shared_ptr<Module> Create(std::unique_ptr<Communication::ICommunication>&& communication,
                                          const std::shared_ptr<ModuleInformation>& information,
                                          const ButtonsUpdatedCallback& onButtonsUpdated, ILogger* logger);

    // Stops, releases the communication and completes the tasks still queued
    // with the no-device result.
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
    // Threads: any.
    void NotifyButtonChanged() override;

    // Adds the default feature set of the module's type, which writes nothing
    // to the hardware; the filters may be empty and are not used. A type
    // outside the table throws before anything is added.
    // Threads: bus, main, before the module is listed.
    virtual void AddFeatures(const std::shared_ptr<IValueFilterProvider>& leverFilter,
                             const std::shared_ptr<IValueFilterProvider>& dialFilter);
    // 0xFFFF stops the blink updater and keeps the rhythm as it was; any other
    // value is set on the dispatching thread. On that thread it is set at
    // once; another thread waits for the dispatcher at most the task wait
    // and then throws DevireControllerException, and is refused at once on
    // a stopped module. Without a blink updater it throws the
    // missing-feature exception.
    // Threads: any.
    void SetBlinkInterval(uint16_t milliseconds) override;
    // The base version records the flag, marks the module started, runs the
    // start callbacks and returns a future without state. A stopped module's
    // task queue takes work again.
    // Threads: main.
    virtual std::future<void> Start(bool notificationsOff);
    // Threads: main.
    virtual std::future<void> StartNotifications();
    // Threads: main.
    virtual std::future<void> StopNotifications();
    // Marks the module stopped, completes its queued tasks and every later
    // one from another thread with the no-device result, and wakes its
    // dispatcher; waits for nothing.
    // Threads: any.
    virtual void Stop();
    // Releases the module's share of the communication; a second call does
    // nothing. While another thread is inside WaitInputEvents it first waits
    // for that call to end, at most the task wait; a thread that is itself
    // dispatching a module never waits (the transfers in progress hold the
    // communication themselves).
    // Threads: any.
    virtual void Wait();
    // Dispatches the task queue on the calling thread for up to
    // `milliseconds`, shortened by the blink rhythm: true when the idle
    // function asked to return or the blink flag is raised.
    // Threads: dispatcher (one thread at a time).
    virtual bool WaitInputEvents(int milliseconds);
    // Toggles the blink phase when the blink flag is raised.
    // Threads: main.
    virtual void ProcessInputEvents();
    // One write pass; the base version writes nothing.
    // Threads: main.
    virtual void WriteModified(std::vector<std::future<void>>& futures);
    // Runs a write pass and waits for its futures; the first failure is rethrown.
    // Threads: main.
    virtual void WaitPending();
    // Waits for the futures of write passes in order, skipping empty ones; the
    // first failure is rethrown and the futures after it are released unwaited.
    // Threads: main.
    static void WaitInOrder(std::vector<std::future<void>>& futures);
    // Writes every feature through `protocol`, then calls the buttons-updated
    // callback once when a feature reported a changed button.
    // Threads: main.
    virtual void WriteModified(Communication::ICommunicationProtocol& protocol,
                               std::vector<std::future<void>>& futures);

    // Threads: any.
    std::size_t TaskQueueSize() const override;
    // Threads: any.
    int TotalTaskCounter() const override;
    // Threads: any.
    std::size_t InputEventQueueSize() const override;
    // Threads: any.
    int TotalInputEventCounter() const override;

    // Marks the module disconnected, calls every disconnect callback, then Stop.
    // Threads: any.
    void Disconnect();
    // Set by Disconnect and never cleared: the module was removed or lost its device.
    // Threads: any.
    bool IsDisconnected() const { return _disconnected.load(); }

    // An empty pointer throws PreCondition. No check for duplicates.
    // Threads: bus, main, before the module is listed.
    void AddFeature(const std::shared_ptr<Features::Feature>& value);
    // Threads: any.
    bool HasFeatures() const { return !_features.empty(); }

    // The lookups below read the feature list, which no longer changes once
    // the module is listed.

    // Whether some feature is an F (of type F or derived from it).
    // Threads: any.
    template <class F>
    bool Has() const
    {
        return Find<F>() != nullptr;
    }

    // The first feature, in order of addition, that is an F; otherwise
    // DevireControllerException "Missing Feature <F> in this Module <name>".
    // Threads: any.
    template <class F>
    F& Get() const
    {
        if (F* feature = Find<F>())
            return *feature;
        ThrowMissingFeature(typeid(F).name(), ORU_SOURCE_INFO);
    }

    // Threads: any.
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
    // Threads: main, web.
    void Accept(Features::FeaturesVisitor& visitor);
    // Threads: main, web.
    void Accept(const Features::ConstFeaturesVisitor& visitor) const;

    // These five throw DevireControllerException "no communication in module
    // 0x<address>" after Wait. The reference stays valid while the module
    // lives and has not been waited for; the shared handle keeps the
    // communication alive on its own.
    // Threads: any.
    Communication::ICommunication& GetCommunication() const;
    // Threads: any.
    std::shared_ptr<Communication::ICommunication> GetSharedCommunication() const;
    // Threads: any.
    void* GetHandle() const;
    // Threads: any.
    std::string GetShortName() const;
    // The handle as printed by "%p", a blank and the communication's name.
    // Threads: any.
    std::string GetId() const;

    // False after Wait.
    // Threads: any.
    bool HasDevice(void* device) const;
    // Threads: any.
    std::string GetName() const;
    // Threads: any.
    ModuleType GetType() const;
    // Threads: any.
    const std::shared_ptr<ModuleInformation>& GetInformation() const;
    // Created before Start, Started after it, Stopped once Stop was called.
    // Threads: any.
    RunState GetRunState() const { return static_cast<RunState>(_runState.load()); }

    // Keys of a type; every key has one LED (the jog module's single LED is
    // the LED feature's own). Throws DevireControllerException for a value
    // outside the type table.
    // Threads: any.
    static int GetKeysCount(ModuleType type);
    // Threads: any.
    static int GetIconsCount(ModuleType type);
    // Index of the first key that shows an icon.
    // Threads: any.
    static int GetIconKeyOffset(ModuleType type);

protected:
    // The constructing thread becomes the task queue's dispatching thread.
    Module(std::unique_ptr<Communication::ICommunication>&& communication,
           const std::shared_ptr<ModuleInformation>& information, const ButtonsUpdatedCallback& onButtonsUpdated,
           ILogger* logger);

    // True when the run state is Stopped.
    bool IsStopped() const { return _runState.load() == Stopped; }

    const ButtonsUpdatedCallback _onButtonsUpdated;
    // Not owned; may be null.
    ILogger* _logger;
    // Cleared at the start of every write pass and set by the features
    // through the protocol; atomic because a feature may report from a
    // transaction's thread.
    std::atomic<bool> _buttonsChanged{false};
    // Guards the _communication pointer, which Wait empties while the bus's
    // removal path may ask HasDevice on another thread.
    mutable Oru::Wy::Core::Mutex _communicationMutex;
    std::shared_ptr<Communication::ICommunication> _communication ORU_GUARDED_BY(_communicationMutex);
    // Guards _dispatchers, the number of WaitInputEvents calls in progress,
    // which Wait on another thread waits to see at 0; never held while a
    // task or callback runs.
    Oru::Wy::Core::Mutex _dispatchMutex;
    std::condition_variable _dispatchEnded;
    int _dispatchers ORU_GUARDED_BY(_dispatchMutex) = 0;
    std::shared_ptr<ModuleInformation> _information;
    // In order of addition; never holds an empty pointer.
    std::vector<std::shared_ptr<Features::Feature>> _features;
    // A RunState; atomic because Stop may come from any thread.
    std::atomic<int> _runState{Created};
    // Set by Disconnect on the bus's thread while programs read it on theirs.
    std::atomic<bool> _disconnected{false};
    // Set by Start on the program's thread and switched by the test driver's
    // mode changes on a web server thread.
    std::atomic<bool> _notificationsStopped{false};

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

    // Count a dispatch in progress for this module and the calling thread.
    void EnterDispatch() ORU_EXCLUDES(_dispatchMutex);
    void ExitDispatch() ORU_EXCLUDES(_dispatchMutex);

    [[noreturn]] void ThrowMissingFeature(const char* typeName, Oru::Wy::Core::SourceInfo source) const;
    [[noreturn]] void ThrowNoCommunication(Oru::Wy::Core::SourceInfo source) const;

    // Calls `read` with the communication under its lock, so that Wait cannot
    // destroy it meanwhile; after Wait it throws the no-communication exception
    // from `source`.
    template <class Read>
    decltype(auto) WithCommunication(Read&& read, Oru::Wy::Core::SourceInfo source) const
    {
        Oru::Wy::Core::MutexLock lock(_communicationMutex);
        if (!_communication)
            ThrowNoCommunication(source);
        return read(*_communication);
    }

};

} // namespace Oru::DevireController
