// The module that speaks the Tessolan packet protocol.
#include "Oru/DevireController/Tessolan/ModuleTessolan.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/IValueFilterProvider.h"
#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/Tessolan/Command/Packet.h"
#include "Oru/DevireController/Tessolan/Command/Packets.h"
#include "Oru/DevireController/Tessolan/CommunicationProtocolTessolan.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/F4KeysFeatureTessolan.h"
#include "Oru/DevireController/Tessolan/Features/Flash.h"
#include "Oru/DevireController/Tessolan/Features/Hysteresis.h"
#include "Oru/DevireController/Tessolan/Features/IconButtons.h"
#include "Oru/DevireController/Tessolan/Features/IconIndex.h"
#include "Oru/DevireController/Tessolan/Features/Keys.h"
#include "Oru/DevireController/Tessolan/Features/Leds.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"
#include "Oru/DevireController/Tessolan/Features/Oled.h"
#include "Oru/DevireController/Tessolan/ModuleInfoTessolan.h"
#include "Oru/DevireController/Tessolan/ModuleInformationTessolan.h"
#include "Oru/DevireController/Tessolan/ModuleStateTessolan.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

#include <algorithm>
#include <cstddef>

namespace Oru::DevireController::Tessolan {

namespace {

// Runs one Tessolan module: it builds the features for the module's type, brings the module up,
// polls its status reports and carries feature changes both ways. Start reads the information
// record and then installs an idle function that does the polling. ReceivedStatusEventAsync puts
// new reports into `_inputEvents`, and ProcessInputEvents empties that queue into the features;
// WriteModified handles the output side. AddFeatures has to come before notifications start,
// because the period is taken from the features. Much of the work sits in deferred futures and
// runs only when the caller waits on them.
constexpr int ClearTimeoutMs = 25;
// Upper limit of the notification period, used when no feature asks for a shorter one.
constexpr uint16_t MaximumPeriod = 100;
// A repeated notification is one whose bytes before the ticket are unchanged.
constexpr std::size_t TicketOffset = offsetof(ModuleStateTessolan, ticket);

using Communication::CommunicationError;
using Communication::ICommunicationProtocol;

// The features copy the filter's values into their tables at construction.
const IValueFilterProvider* Raw(const std::shared_ptr<IValueFilterProvider>& filter)
{
    return filter.get();
}

} // namespace

// The module must be owned by a shared_ptr, since MakeProtocol(true) and StartNotifications call
// shared_from_this, which throws std::bad_weak_ptr for an object without such an owner.
std::shared_ptr<ModuleTessolan> ModuleTessolan::Create(std::unique_ptr<Communication::ICommunication>&& communication,
                                                       const std::shared_ptr<ModuleInformation>& information,
                                                       const ButtonsUpdatedCallback& onButtonsUpdated,
                                                       ILogger* logger)
{
    // The constructor is protected, so make_shared needs a visible one.
    struct Constructible : ModuleTessolan
    {
        Constructible(std::unique_ptr<Communication::ICommunication>&& c, const std::shared_ptr<ModuleInformation>& i,
                      const ButtonsUpdatedCallback& b, ILogger* l)
            : ModuleTessolan(std::move(c), i, b, l)
        {
        }
    };
    return std::make_shared<Constructible>(std::move(communication), information, onButtonsUpdated, logger);
}

// shared_from_this does not work yet while the constructor runs, so nothing that needs a listener
// or starts notifications may be called from here.
ModuleTessolan::ModuleTessolan(std::unique_ptr<Communication::ICommunication>&& communication,
                               const std::shared_ptr<ModuleInformation>& information,
                               const ButtonsUpdatedCallback& onButtonsUpdated, ILogger* logger)
    : Module(std::move(communication), information, onButtonsUpdated, logger), _commandProtocolFactory(logger)
{
}

ModuleTessolan::~ModuleTessolan()
{
    // The weak pointer held by the idle function has expired by now, so a poll that begins during
    // the shutdown returns before it uses the module.
    Stop();
    Wait();
    // Cleared last, so that reports queued while the module was stopping are dropped too.
    _inputEvents.Clear();
}

ModuleInformation* ModuleTessolan::GetInfo()
{
    return _information.get();
}

const ModuleInformation* ModuleTessolan::GetInfo() const
{
    return _information.get();
}

std::shared_ptr<ICommunicationProtocol> ModuleTessolan::MakeProtocol(bool withListener)
{
    // Stays empty without a listener. The protocol gets only a weak pointer and so does not keep
    // the module alive.
    std::weak_ptr<CommunicationProtocolTessolan::Listener> listener;
    if (withListener)
        listener = std::static_pointer_cast<CommunicationProtocolTessolan::Listener>(shared_from_this());
    return std::make_shared<CommunicationProtocolTessolan>(*this, GetSharedCommunication(), listener);
}

// Adds the features that suit the module's type. A D_Jog gets a dial and ends there; a C_TBar gets
// its lever and then goes on to keys, LEDs and icons like the remaining types. The order matters,
// because IconButtons and ButtonsFeature are built from the keys, LEDs and display made before
// them.
void ModuleTessolan::AddFeatures(const std::shared_ptr<IValueFilterProvider>& leverFilter,
                                 const std::shared_ptr<IValueFilterProvider>& dialFilter)
{
    using namespace Tessolan::Features;
    const ModuleType type = GetType();
    const auto& palette = Oru::DevireController::Features::SystemPalette::GetInstance();

    if (type == ModuleType::D_Jog) {
        auto dial = std::make_shared<Dial>(Raw(dialFilter));
        // Shorter than the limit of 100, so a module with a dial reports at least twice as often.
        dial->SetNotificationPeriod(50);
        AddFeature(dial);
        if (Leds::GetCount(type) != 0)
            AddFeature(std::make_shared<Leds>(palette, type));
        AddFeature(std::make_shared<Hysteresis>(type));
        return;
    }

    if (type == ModuleType::C_TBar) {
        auto lever = std::make_shared<Lever>(Raw(leverFilter));
        lever->SetNotificationPeriod(100);
        AddFeature(lever);
        AddFeature(std::make_shared<Hysteresis>(type));
    }

    std::shared_ptr<Keys> keys;
    if (type == ModuleType::F_4Buttons)
        keys = std::make_shared<F4KeysFeatureTessolan>();
    else
        keys = std::make_shared<Keys>(type);
    // The key count is compared with the type's table for all types but F_4Buttons, which has its
    // own keys class.
    if (type != ModuleType::F_4Buttons)
        PRECONDITION(keys->GetCount() == GetKeysCount(type), "keysFeature->GetCount() == GetKeysCount()");
    AddFeature(keys);

    // Added here even when the type has no LEDs, unlike for the dial module above, as the button
    // features below take it as an argument.
    auto leds = std::make_shared<Leds>(palette, type);
    if (type == ModuleType::F_4Buttons)
        PRECONDITION(leds->GetCount() == 10, "ledsFeature->GetCount() == 10");
    else
        PRECONDITION(leds->GetCount() == Leds::GetCount(type), "ledsFeature->GetCount() == leds");
    AddFeature(leds);

    // A type with icons gets the display, the icon buttons and the flash access. One with LEDs but
    // no icons gets plain buttons, and one with neither keeps only the features added so far.
    const int icons = GetIconsCount(type);
    if (icons != 0) {
        auto oled = std::make_shared<Oled>(static_cast<uint16_t>(icons), type == ModuleType::C_TBar ? 1 : 0);
        AddFeature(oled);
        AddFeature(std::make_shared<IconButtons>(type, keys, leds, oled));
        AddFeature(std::make_shared<Flash>(_commandProtocolFactory, _logger));
    } else if (Leds::GetCount(type) != 0) {
        AddFeature(std::make_shared<Oru::DevireController::Features::ButtonsFeature>(keys, leds));
    }
}

// Reopens the connection and begins clearing old notifications at once; the remaining steps run
// when the returned future is waited on. Dropping the future leaves the module not started. The
// future holds a plain pointer to the module, which must outlive it.
std::future<void> ModuleTessolan::Start(bool notificationsOff)
{
    Reopen();
    std::shared_ptr<ICommunicationProtocol> protocol = MakeProtocol(false);
    auto cleared = std::make_shared<std::future<int>>(protocol->ClearPendingNotifications(ClearTimeoutMs));
    // An invalid future means the request could not even be issued, which is reported here and not
    // through the returned future.
    if (!cleared->valid())
        throw DevireControllerException(ORU_SOURCE_INFO,
                                        "cannot ClearPendingNotifications notification module " + GetName());
    return std::async(std::launch::deferred, [this, protocol, cleared, notificationsOff] {
        // A result other than 0, an error included, is only logged and does not stop the start.
        const int pending = WaitForResult(*cleared, CommunicationError::Timeout);
        if (pending != 0)
            ORU_LOG_TRACE(_logger, GetName() << " with " << pending << " pending notifications\n");
        std::future<bool> read = ReadInfo(*protocol);
        // The two messages differ on purpose: "cannot" when the request was not issued, "failed"
        // when the answer was missing or did not fit.
        if (!read.valid())
            throw DevireControllerException(ORU_SOURCE_INFO, "cannot ReadInfo module " + GetName());
        if (!read.get())
            throw DevireControllerException(ORU_SOURCE_INFO, "failed ReadInfo module " + GetName());
        _notificationsStopped = notificationsOff;
        // The state is set before OnReady, so the callback already sees a started module;
        // notifications are requested only after it returns.
        _runState.store(Started);
        OnReady(*this);
        if (!notificationsOff)
            StartNotifications(*protocol).get();
    });
}

// Sends the request at once and evaluates the answer when the future is waited on. An invalid
// future tells the caller that the request was not issued.
std::future<bool> ModuleTessolan::ReadInfo(ICommunicationProtocol& protocol)
{
    static const Command::InfoPacket request;
    // Shared between the transaction, which fills it, and the deferred part, which reads it later.
    auto reply = std::make_shared<std::vector<uint8_t>>();
    auto transaction = std::make_shared<std::future<int>>(
        protocol.TransmitCommand(request.GetBytes(), request.GetSize(), reply, 1000, 1));
    if (!transaction->valid())
        return {};
    return std::async(std::launch::deferred, [this, transaction, reply] {
        const int result = WaitForResult(*transaction, CommunicationError::Timeout);
        if (result < 0) {
            ORU_LOG_ERROR(_logger, *this << ' ' << CommunicationError::ToString(result));
            return false;
        }
        PRECONDITION(result == static_cast<int>(Protocol::Header), "result == Protocol::Header");
        // At least 3 + 22 = 25 bytes are needed, and this has to be known before the length byte
        // at index 2 is read.
        if (reply->size() < Protocol::Header + sizeof(ModuleInfoTessolan))
            return false;
        PRECONDITION((*reply)[2] == sizeof(ModuleInfoTessolan), "packet.GetDataSize() == sizeof(ModuleInfoTessolan)");
        ModuleInfoTessolan record;
        if (!ModuleInfoTessolan::TryRead(reply->data(), reply->size(), record))
            return false;
        // Information of another class is left as it is, and the read still counts as successful.
        if (auto* information = dynamic_cast<ModuleInformationTessolan*>(_information.get())) {
            information->SetRecord(record);
            information->SetState(ModuleState::Available);
        }
        ORU_LOG_TRACE(_logger, *this << ' ' << _information->GetName() << ' '
                                     << ModuleTypeHelper::ToString(_information->GetType()) << ' '
                                     << _information->GetPosition());
        return true;
    });
}

std::future<void> ModuleTessolan::StartNotifications()
{
    // The flag falls at once, while the request to the module goes out only when the future is
    // waited on.
    _notificationsStopped = false;
    return std::async(std::launch::deferred, [this] {
        std::shared_ptr<ICommunicationProtocol> protocol = MakeProtocol(false);
        StartNotifications(*protocol).get();
        _notificationsStopped = false;
    });
}

// Sends the chosen period to the module and, once that has been acknowledged, installs the idle
// function that polls for reports. The sending starts right away; the result is checked in the
// deferred part.
std::future<void> ModuleTessolan::StartNotifications(ICommunicationProtocol& protocol)
{
    uint16_t period = MaximumPeriod;
    for (const auto& feature : _features) {
        const uint16_t requested = feature->GetNotificationPeriod();
        // The shortest period wins and 0 means no wish: requests of 0, 50 and 100 give 50, and
        // without any request it stays at 100.
        if (requested != 0 && requested < period)
            period = requested;
    }
    std::weak_ptr<ModuleTessolan> weak = shared_from_this();

    const Command::StateFrequencyPacket packet(period);
    auto transaction =
        std::make_shared<std::future<int>>(protocol.TransmitCommand(packet.GetBytes(), packet.GetSize(), {}, 200, 2));
    return std::async(std::launch::deferred, [this, transaction, period, weak] {
        // If the command could not be issued, the future ends without an exception and without
        // installing a poll.
        if (!transaction->valid())
            return;
        const int result = WaitForResult(*transaction, CommunicationError::Timeout);
        if (result < 0)
            throw DevireControllerException(ORU_SOURCE_INFO,
                                            "StartNotifications failed: " + CommunicationError::ToString(result));
        ModuleTessolan* module = this;
        // The function can be called long after this future has finished, so it takes its own
        // copies of the module pointer, the period and the weak pointer.
        SetIdleFunction([module, period, weak](int remaining) {
            // A poll may block for the period plus 2. With a period of 50 and 30 remaining it
            // would overrun, so the queue waits for its next task instead; a remaining time of 0
            // does not hold the poll back.
            if (remaining != 0 && remaining < period + 2)
                return TaskQueueControl::WaitForTask;
            // Has to come before any use of `module`, because the plain pointer does not keep the
            // object alive.
            if (weak.expired())
                return TaskQueueControl::Return;
            if (module->IsStopped())
                return TaskQueueControl::Return;
            std::shared_ptr<ICommunicationProtocol> poll = module->MakeProtocol(true);
            // There are no bytes to send, so this only listens for a report, for slightly longer
            // than the interval between two of them.
            const int read = poll->TransmitCommand(nullptr, 0, {}, period + 2, 0).get();
            // Something arrived, so more may be waiting and the next poll follows directly.
            if (read > 0)
                return TaskQueueControl::Continue;
            // Silence for one interval is normal and is not reported as an error.
            if (read == 0 || read == CommunicationError::Timeout)
                return TaskQueueControl::Return;
            // A missing device leads to a disconnect; the remaining errors go to OnError.
            if (read == CommunicationError::NoDevice) {
                module->Disconnect();
                return TaskQueueControl::Return;
            }
            module->OnError(*module, read);
            return TaskQueueControl::Return;
        });
    });
}

// Begins clearing what is still pending and takes the poll out of service at once. The stopped
// flag is set only when the returned future is waited on.
std::future<void> ModuleTessolan::StopNotifications()
{
    std::shared_ptr<ICommunicationProtocol> protocol = MakeProtocol(false);
    auto cleared = std::make_shared<std::future<int>>(protocol->ClearPendingNotifications(ClearTimeoutMs));
    if (!cleared->valid())
        throw DevireControllerException(ORU_SOURCE_INFO,
                                        "cannot ClearPendingNotifications notification module " + GetName());
    // Replaces the polling function, so idle time no longer reads reports from the module.
    SetIdleFunction([](int) { return TaskQueueControl::Continue; });
    return std::async(std::launch::deferred, [this, protocol, cleared] {
        // Waits for the clearing to end, but its result does not matter here.
        WaitForResult(*cleared, CommunicationError::Timeout);
        _notificationsStopped = true;
    });
}

void ModuleTessolan::Stop()
{
    Module::Stop();
}

bool ModuleTessolan::WaitInputEvents(int milliseconds)
{
    // The base class is asked first; when it reports nothing, status reports still in the queue
    // count as input too.
    if (Module::WaitInputEvents(milliseconds))
        return true;
    return !_inputEvents.IsEmpty();
}

int8_t ModuleTessolan::SaturateDialSum(int sum)
{
    // A sum of 200 becomes 127, where a plain cast would turn it into -56 and reverse the
    // direction.
    return static_cast<int8_t>(std::clamp(sum, -128, 127));
}

// Empties the queue without waiting and passes the reports to the features. Keys and lever are
// updated for each report, so a press and release within one pass are both seen, while dial steps
// are added up and handed over once. However many reports changed something, OnInputChanged is
// called once at the end.
void ModuleTessolan::ProcessInputEvents()
{
    using namespace Tessolan::Features;
    Dial* dial = nullptr;
    if (Has<Dial>())
        dial = &Get<Dial>();
    Lever* lever = Has<Lever>() ? &Get<Lever>() : nullptr;
    F4KeysFeatureTessolan* f4 = Has<F4KeysFeatureTessolan>() ? &Get<F4KeysFeatureTessolan>() : nullptr;
    // Left null when the F4 keys are present, since that class is itself a kind of Keys and would
    // otherwise be served twice.
    Keys* keys = f4 == nullptr && Has<Keys>() ? &Get<Keys>() : nullptr;

    bool changed = false;
    int dialCount = 0;
    int dialSum = 0;
    uint8_t brake = 0;
    // Local context object of the temporary connections; none of them can outlast this call.
    QObject receiver;
    const auto setChanged = [&changed] { changed = true; };

    std::vector<uint8_t> notification;
    while (_inputEvents.TryPop(notification, std::chrono::milliseconds(0))) {
        ModuleStateTessolan state;
        if (!ModuleStateTessolan::TryRead(notification.data(), notification.size(), state))
            continue;
        // One report of another module must not end the program's main loop.
        if (state.GetType() != GetType()) {
            ORU_LOG_WARNING(_logger, *this << " notification of type " << static_cast<int>(notification[1])
                                           << " dropped");
            continue;
        }
        const ModulePosition position = state.GetPosition();
        // A changed position is only logged; the report is still applied.
        if (position != _information->GetPosition())
            ORU_LOG_WARNING(_logger, *this << " position changed " << static_cast<int>(position) << " old "
                                           << ModulePositionHelper::GetLetters(_information->GetPosition()));
        if (dial != nullptr) {
            ++dialCount;
            dialSum += state.GetDial();
            brake = state.brake;
        }
        if (lever != nullptr) {
            // Connected just around the update, so `changed` reflects signals caused by this
            // report and not by other calls.
            auto connection = QObject::connect(lever, &Lever::changed, &receiver, setChanged);
            lever->SetValue(*this, 0, state.GetLever());
            QObject::disconnect(connection);
        }
        Keys* target = f4 != nullptr ? f4 : keys;
        if (target != nullptr) {
            auto pressed = QObject::connect(target, &Keys::pressed, &receiver, setChanged);
            auto released = QObject::connect(target, &Keys::released, &receiver, setChanged);
            if (f4 != nullptr)
                f4->SetValues(*this, state);
            else
                keys->SetValues(*this, state);
            QObject::disconnect(pressed);
            QObject::disconnect(released);
        }
    }

    // Skipped when no report was processed, so an empty queue does not reset the dial's value.
    if (dial != nullptr && dialCount != 0) {
        auto connection = QObject::connect(dial, &Dial::changed, &receiver, setChanged);
        dial->SetValue(SaturateDialSum(dialSum), brake != 0);
        QObject::disconnect(connection);
    }
    if (changed)
        OnInputChanged(*this);
    // The base class runs last, after the features have taken in the new reports.
    Module::ProcessInputEvents();
}

void ModuleTessolan::WriteModified(std::vector<std::future<void>>& futures)
{
    // A stop that lands after this check is no danger: the stopped queue
    // completes the writes at once with the no-device result.
    if (IsStopped())
        return;
    // The cast holds because MakeProtocol creates no other type. The concrete class is needed for
    // GetLastFailure.
    auto protocol = std::static_pointer_cast<CommunicationProtocolTessolan>(MakeProtocol(true));
    Module::WriteModified(*protocol, futures);
    // Appended after the futures of the features, so a caller waiting in order reads the last
    // failure when their writes are finished. The captured protocol stays alive until then.
    futures.push_back(std::async(std::launch::deferred, [this, protocol] {
        const int failure = protocol->GetLastFailure();
        // A refused acknowledgement (reported as NotSupported) is the feature's
        // own business: its check repeats the write on the next pass.
        if (failure < 0 && failure != CommunicationError::NotSupported)
            OnError(*this, failure);
    }));
}

// Checks one incoming report and queues it if it brings news. False means that it was no
// notification or only repeated the last queued one.
bool ModuleTessolan::ReceivedStatusEventAsync(const std::vector<uint8_t>& packet)
{
    ModuleStateTessolan state;
    if (!ModuleStateTessolan::TryRead(packet.data(), packet.size(), state))
        return false;
    const uint16_t ticket = state.GetTicket();
    if (_lastTicket != 0) {
        // The conversion makes the difference wrap like the 16-bit ticket: from 65535 to 2 the gap
        // is 3, so tickets 0 and 1 are missing.
        const int gap = static_cast<uint16_t>(ticket - _lastTicket);
        // Missed tickets are only logged and the report is used all the same.
        if (gap != 1)
            ORU_LOG_TRACE(_logger, *this << " missing " << gap - 1 << " tickets (current: " << ticket
                                         << ", old: " << _lastTicket << ")");
    } else if (Admits(_logger, static_cast<int>(oru::logging::ILogger::Trace))) {
        const unsigned keys = state.GetKeyCount();
        const int expected = GetKeysCount(GetType());
        if (static_cast<int>(keys) > expected)
            ORU_LOG_TRACE(_logger, *this << keys << " keys while expecting " << expected);
    }
    // Stored before the repeat test, so that a dropped repeat does not look like a missing ticket
    // next time.
    _lastTicket = ticket;

    // The ticket differs from report to report and is left out of the comparison. A report with
    // dial movement is queued even if equal to the last one, because its steps are relative and
    // two equal reports mean twice the movement. The size test also covers the first report, when
    // there is nothing to compare with.
    if (_lastState.size() == packet.size() && state.GetDial() == 0 &&
        std::equal(packet.begin(), packet.begin() + TicketOffset, _lastState.begin()))
        return false;
    _inputEvents.Push(packet);
    _lastState = packet;
    // Counts queued reports only, not the repeats dropped above.
    _totalInputEvents.fetch_add(1);
    return true;
}

std::size_t ModuleTessolan::InputEventQueueSize() const
{
    return _inputEvents.Size();
}

int ModuleTessolan::TotalInputEventCounter() const
{
    return _totalInputEvents.load();
}

int ModuleTessolan::GetIconIndexForKey(ModuleType type, int key)
{
    // The qualified name is required: unqualified, the call would find this method itself and
    // never end.
    return Tessolan::Features::GetIconIndexForKey(type, key);
}

std::ostream& operator<<(std::ostream& stream, const ModuleTessolan& module)
{
    return stream << module.GetHandle() << ' ' << module.GetShortName();
}

} // namespace Oru::DevireController::Tessolan
