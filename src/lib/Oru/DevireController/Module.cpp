// The module's life cycle, feature lookup, identity, blink rhythm and write pass, and the per-type table.
#include "Oru/DevireController/Module.h"

#include "Oru/DevireController/Communication/CommunicationProtocol.h"
#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/Features/BlinkUpdaterFeature.h"
#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LedsFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/TypeInfo.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <sstream>
#include <utility>

namespace Oru::DevireController {

namespace {

using Clock = ModuleTaskQueue::Clock;
using Communication::CommunicationError;
using Oru::Wy::Core::MutexLock;

// How many module dispatches the calling thread is inside: such a thread
// never waits for another thread's dispatch.
thread_local int DispatchDepth = 0;

// Reaches the protected constructor for make_shared, so that the module and
// its reference counts share one allocation.
class CreatedModule final : public Module
{
public:
    CreatedModule(std::unique_ptr<Communication::ICommunication>&& communication,
                  const std::shared_ptr<ModuleInformation>& information,
                  const ButtonsUpdatedCallback& onButtonsUpdated, ILogger* logger)
        : Module(std::move(communication), information, onButtonsUpdated, logger)
    {
    }
};

struct TypeFacts
{
    // Sizes both the key and the LED feature in AddFeatures.
    int keys;
    // The number of OLED slots; 0 means that AddFeatures creates no OLED feature.
    int icons;
    int iconKeyOffset;
};

// Indexed by the type's value.
constexpr TypeFacts Facts[] = {
    {15, 20, 5}, // A
    {15, 20, 5}, // G
    {12, 14, 5}, // B
    {5, 20, 0},  // C
    {0, 0, 0},   // D
    {10, 0, 0},  // E
    {10, 0, 0},  // F
};

// `source` is the public operation's, so that the exception names it.
const TypeFacts& FactsOf(ModuleType type, Oru::Wy::Core::SourceInfo source)
{
    // A negative type becomes a huge unsigned index, so the one comparison below covers both ends
    // of the table.
    const auto index = static_cast<std::size_t>(type);
    if (index >= std::size(Facts))
        throw DevireControllerException(source, std::string("Invalid ModuleType ") + ModuleTypeHelper::ToString(type));
    return Facts[index];
}

} // namespace

std::shared_ptr<Module> Module::Create(std::unique_ptr<Communication::ICommunication>&& communication,
                                       const std::shared_ptr<ModuleInformation>& information,
                                       const ButtonsUpdatedCallback& onButtonsUpdated, ILogger* logger)
{
    return std::make_shared<CreatedModule>(std::move(communication), information, onButtonsUpdated, logger);
}

Module::Module(std::unique_ptr<Communication::ICommunication>&& communication,
               const std::shared_ptr<ModuleInformation>& information, const ButtonsUpdatedCallback& onButtonsUpdated,
               ILogger* logger)
    : _onButtonsUpdated(onButtonsUpdated),
      _logger(logger),
      _communication(std::move(communication)),
      _information(information)
{
    // Checked once here because WriteModified calls it without a test.
    PRECONDITION(_onButtonsUpdated);
}

Module::~Module()
{
    // Stop comes first: it makes a running dispatcher leave its loop, which Wait then waits for.
    // Virtual calls in a destructor do not reach a derived class, so the qualified names spell out
    // which versions run.
    Module::Stop();
    Module::Wait();
}

void Module::NotifyButtonChanged()
{
    // Only raises a flag; WriteModified turns however many changes one pass reports into a single
    // callback.
    _buttonsChanged.store(true);
}

void Module::AddFeatures(const std::shared_ptr<IValueFilterProvider>& /*leverFilter*/,
                         const std::shared_ptr<IValueFilterProvider>& /*dialFilter*/)
{
    const ModuleType type = GetType();
    ORU_LOG_DEBUG(Logger::GetInstance(), "DefaultConfigure " << ModuleTypeHelper::ToString(type));
    const Features::SystemPalette& palette = Features::SystemPalette::GetInstance();

    // Handled before the table is consulted: the jog module has no keys there, yet gets one LED
    // entry along with its dial.
    if (type == ModuleType::D_Jog) {
        AddFeature(std::make_shared<Features::DialFeature>());
        AddFeature(std::make_shared<Features::LedsFeature>(palette, 1, 1));
        return;
    }

    // Throws for a type outside the table before anything is added.
    const int keyCount = GetKeysCount(type);
    auto keys = std::make_shared<Features::KeysFeature>(keyCount);
    auto leds = std::make_shared<Features::LedsFeature>(palette, keyCount, keyCount);
    // The features are kept in the order they are added, and the visitors and the write pass
    // follow it. The combined button features below share these same key, LED and OLED objects.
    AddFeature(keys);
    AddFeature(leds);

    const int iconCount = GetIconsCount(type);
    if (iconCount > 0) {
        const uint16_t progressBar = type == ModuleType::C_TBar ? 1 : 0;
        auto oled = std::make_shared<Features::OledFeature>(static_cast<uint16_t>(iconCount), progressBar);
        AddFeature(oled);
        AddFeature(std::make_shared<Features::IconButtonsFeature>(keys, leds, oled));
    } else if (keyCount > 0) {
        AddFeature(std::make_shared<Features::ButtonsFeature>(keys, leds));
    }

    if (type == ModuleType::C_TBar)
        AddFeature(std::make_shared<Features::LeverFeature>());
}

void Module::SetBlinkInterval(uint16_t milliseconds)
{
    const std::shared_ptr<Features::BlinkUpdaterFeature> updater = GetPointer<Features::BlinkUpdaterFeature>();
    // 0xFFFF is not an interval: it stops the updater and queues no task, so _blinkInterval keeps
    // its value.
    if (milliseconds == 0xFFFF) {
        updater->Stop();
        return;
    }
    const bool foreign = IsThreadProcessing();
    if (foreign && IsStopped())
        throw DevireControllerException(ORU_SOURCE_INFO, "SetBlinkInterval: module " + GetName() + " is stopped");
    // On the dispatching thread the task runs inside this wait (a deferred
    // future); another thread waits for the next dispatch, within a bound.
    std::future<int> set = AddTask(
        [this, milliseconds] {
            // The rhythm fields are set inside a task because WaitInputEvents reads them without a
            // lock on the dispatching thread. Restarting the clock gives the first blink a full
            // interval.
            _lastBlink = Clock::now();
            _blinkInterval = milliseconds;
            return 1;
        },
        Clock::now());
    if (!WaitForTask(set))
        throw DevireControllerException(ORU_SOURCE_INFO, "SetBlinkInterval: no thread dispatched module " +
                                                             GetName() + " within " +
                                                             std::to_string(GetTaskWait().count()) + " ms");
    // The task itself returns 1; NoDevice is the result that Stop hands to the tasks it finds
    // still queued when it closes the queue.
    if (set.get() == CommunicationError::NoDevice)
        throw DevireControllerException(ORU_SOURCE_INFO, "SetBlinkInterval: module " + GetName() + " is stopped");
}

std::future<void> Module::Start(bool notificationsOff)
{
    // Undoes the Close of an earlier Stop, so that the queue takes tasks again before anyone is
    // told the module is ready.
    Reopen();
    _notificationsStopped = notificationsOff;
    _runState.store(Started);
    // Announced last, so that a handler finds the module already in the Started state.
    OnReady(*this);
    // An empty future, as nothing is left to wait for. Test valid() before calling get(), as
    // WaitInOrder does.
    return {};
}

std::future<void> Module::StartNotifications()
{
    _notificationsStopped = false;
    return {};
}

std::future<void> Module::StopNotifications()
{
    _notificationsStopped = true;
    return {};
}

void Module::Stop()
{
    // Set before the queue is closed: a dispatcher woken by Close must already read Stopped, or it
    // would go round its loop again.
    _runState.store(Stopped);
    // Nothing queued may wait for a dispatcher that is about to end; the
    // wake-up lets a waiting dispatcher see the stop at once.
    Close(CommunicationError::NoDevice);
}

void Module::Wait()
{
    std::shared_ptr<Communication::ICommunication> communication;
    {
        // A dispatch in progress ends soon after Stop; one that starts later
        // finds the module stopped and touches nothing.
        MutexLock dispatch(_dispatchMutex);
        // A thread that is itself inside a dispatch skips the wait, since its own entry could keep
        // the count from reaching 0. The others wait at most GetTaskWait() and then carry on,
        // whether or not the count got there.
        if (DispatchDepth == 0)
            dispatch.WaitUntil(_dispatchEnded, Clock::now() + GetTaskWait(), [this]() ORU_REQUIRES(_dispatchMutex) {
                return _dispatchers == 0;
            });
    }
    {
        MutexLock lock(_communicationMutex);
        // Leaves the member null: from here on GetSharedCommunication throws and HasDevice returns
        // false. A second Wait, such as the destructor's, finds null and has nothing to release.
        communication.swap(_communication);
    }
    // Released outside the locks: ending its input and output may report the
    // device's removal, and the removal path asks HasDevice.
}

void Module::EnterDispatch()
{
    MutexLock lock(_dispatchMutex);
    // _dispatchers counts the dispatches of this module over all threads, while DispatchDepth
    // counts those of this thread over all modules. Each EnterDispatch needs its ExitDispatch on
    // the same thread, or Wait runs into its time limit.
    ++_dispatchers;
    ++DispatchDepth;
}

void Module::ExitDispatch()
{
    {
        MutexLock lock(_dispatchMutex);
        --_dispatchers;
        --DispatchDepth;
    }
    _dispatchEnded.notify_all();
}

// Runs queued tasks and keeps the blink rhythm. True means that tasks were dispatched or a blink
// is due, and ProcessInputEvents then carries out the blink. Returns false at once for a timeout
// of zero or less and for a module that is neither Created nor Started.
bool Module::WaitInputEvents(int milliseconds)
{
    int timeout = milliseconds;
    if (timeout <= 0)
        return false;
    EnterDispatch();
    // Also when a task or the idle function throws.
    struct Exit
    {
        Module& module;
        ~Exit() { module.ExitDispatch(); }
    } exit{*this};
    for (;;) {
        // Read again on each round, so that a Stop during the wait ends the loop.
        const int state = _runState.load();
        if (state != Created && state != Started)
            return false;

        if (_blinkInterval != 0) {
            const int64_t nanoseconds =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - _lastBlink).count();
            // Rounded down to whole milliseconds, so the time left until a blink is at least 1
            // here: at 499.9 ms of 500, elapsed is 499.
            const int64_t elapsed = nanoseconds / 1000000;
            if (elapsed < _blinkInterval) {
                const int64_t untilBlink = _blinkInterval - elapsed;
                // Shortens the wait to end at the blink: with a timeout of 1000, an interval of
                // 500 and 200 ms gone, it becomes 300. If no task comes, the next round finds the
                // blink due.
                if (untilBlink < timeout)
                    timeout = static_cast<int>(untilBlink);
            } else {
                _blinkFlag.store(true);
                // Counted from now and not from the due time, so a late blink is not made up for:
                // one due at 500 but noticed at 620 is followed by the next at 1120.
                _lastBlink = Clock::now();
                // Tasks already queued still get their turn, but the blink is not held up by
                // waiting for new ones.
                timeout = 0;
            }
        }

        const int dispatched = DispatchTasks(timeout);
        // Read afresh, because a task just dispatched may be the one from SetBlinkInterval that
        // changed it.
        if (_blinkInterval == 0)
            return dispatched == 1;
        // Also true for a flag left raised by an earlier failed toggle, so the blink is tried
        // again.
        if (dispatched == 1 || _blinkFlag.load())
            return true;
        if (timeout <= 0)
            return false;
    }
}

void Module::ProcessInputEvents()
{
    // Has is asked first because a module need not own a blink updater; AddFeatures above adds
    // none.
    if (_blinkFlag.load() && Has<Features::BlinkUpdaterFeature>()) {
        // A failed write leaves the flag raised.
        Get<Features::BlinkUpdaterFeature>().ToggleBlink();
        _blinkFlag.store(false);
    }
}

// The base adds no futures, so WaitPending has nothing to wait for. The overload that takes a
// protocol does the writing.
void Module::WriteModified(std::vector<std::future<void>>& /*futures*/) {}

void Module::WaitPending()
{
    std::vector<std::future<void>> futures;
    WriteModified(futures);
    WaitInOrder(futures);
}

void Module::WaitInOrder(std::vector<std::future<void>>& futures)
{
    for (std::future<void>& future : futures) {
        // Skips empty futures, on which get() must not be called. get() rethrows a stored failure,
        // so the first one in order ends the loop and the futures after it are not waited for
        // here.
        if (future.valid())
            future.get();
    }
}

void Module::WriteModified(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures)
{
    // Cleared before the features write, so that only changes reported from here on lead to the
    // callback.
    _buttonsChanged.store(false);
    for (const auto& feature : _features)
        feature->WriteModified(protocol, futures);
    // Comes after the whole loop, so the callback sees each feature written. A feature that throws
    // ends the pass without it.
    if (_buttonsChanged.load())
        _onButtonsUpdated(*this);
}

std::size_t Module::TaskQueueSize() const
{
    return GetQueuedTaskCount();
}

int Module::TotalTaskCounter() const
{
    return GetTotalTaskCounter();
}

std::size_t Module::InputEventQueueSize() const
{
    // The largest size_t, and -1 in the counter below, say that there is no queue, where 0 would
    // look like an empty one.
    return std::numeric_limits<std::size_t>::max();
}

int Module::TotalInputEventCounter() const
{
    return -1;
}

void Module::Disconnect()
{
    _disconnected.store(true);
    // Emitted before Stop, so that handlers still find the communication object and a queue that
    // this call has not yet closed.
    OnDisconnected(*this);
    Stop();
}

void Module::AddFeature(const std::shared_ptr<Features::Feature>& value)
{
    // A null is refused here because each walk over _features dereferences its entries unchecked.
    PRECONDITION((bool)value);
    _features.push_back(value);
}

void Module::Accept(Features::FeaturesVisitor& visitor)
{
    for (const auto& feature : _features)
        feature->Accept(visitor);
}

void Module::Accept(const Features::ConstFeaturesVisitor& visitor) const
{
    for (const auto& feature : _features)
        static_cast<const Features::Feature&>(*feature).Accept(visitor);
}

void Module::ThrowMissingFeature(const char* typeName, Oru::Wy::Core::SourceInfo source) const
{
    throw DevireControllerException(source, "Missing Feature " + Oru::Wy::Core::TypeInfo::DemangleName(typeName) +
                                                " in this Module " + GetName());
}

void Module::ThrowNoCommunication(Oru::Wy::Core::SourceInfo source) const
{
    std::ostringstream message;
    message << "no communication in module 0x" << std::hex << reinterpret_cast<std::uintptr_t>(this);
    throw DevireControllerException(source, message.str());
}

std::shared_ptr<Communication::ICommunication> Module::GetSharedCommunication() const
{
    MutexLock lock(_communicationMutex);
    if (!_communication)
        ThrowNoCommunication(ORU_SOURCE_INFO);
    // Copies the pointer under the lock, so the caller's share keeps the object alive even if Wait
    // drops the module's own meanwhile.
    return _communication;
}

Communication::ICommunication& Module::GetCommunication() const
{
    // The lambda needs its explicit return type, since a deduced one would drop the reference. The
    // result carries no ownership: it is good only while someone holds a share, so code that may
    // run past Wait should take GetSharedCommunication.
    return WithCommunication([](Communication::ICommunication& c) -> Communication::ICommunication& { return c; },
                             ORU_SOURCE_INFO);
}

void* Module::GetHandle() const
{
    return WithCommunication([](const Communication::ICommunication& c) { return c.GetHandle(); }, ORU_SOURCE_INFO);
}

std::string Module::GetShortName() const
{
    return WithCommunication([](const Communication::ICommunication& c) { return c.GetName(); }, ORU_SOURCE_INFO);
}

std::string Module::GetId() const
{
    return WithCommunication(
        [](const Communication::ICommunication& c) { return Communication::FormatCommunicationId(c); },
        ORU_SOURCE_INFO);
}

bool Module::HasDevice(void* device) const
{
    MutexLock lock(_communicationMutex);
    // Answers false instead of throwing once the communication is gone, as device removal may ask
    // after Wait has taken it out.
    return _communication && _communication->IsDevice(device);
}

std::string Module::GetName() const
{
    // Name and type come from the module information and not from the communication, so error
    // messages can still name a stopped module.
    return _information->GetName();
}

ModuleType Module::GetType() const
{
    return _information->GetType();
}

const std::shared_ptr<ModuleInformation>& Module::GetInformation() const
{
    return _information;
}

int Module::GetKeysCount(ModuleType type)
{
    // The row marked B gives 12 keys and, from GetIconsCount, 14 icons. A type outside the table
    // throws, with this method as the source.
    return FactsOf(type, ORU_SOURCE_INFO).keys;
}

int Module::GetIconsCount(ModuleType type)
{
    return FactsOf(type, ORU_SOURCE_INFO).icons;
}

int Module::GetIconKeyOffset(ModuleType type)
{
    return FactsOf(type, ORU_SOURCE_INFO).iconKeyOffset;
}

} // namespace Oru::DevireController
