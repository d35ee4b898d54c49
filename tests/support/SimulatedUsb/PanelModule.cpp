// The simulated panel module's answers and notifications.
#include "support/SimulatedUsb/PanelModule.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Oru::Testing {

namespace {

// The keys of each type, indexed by the type's value (A, G, B, C, D, E, F).
constexpr std::array<int, 7> KeysOfType{15, 15, 12, 5, 0, 10, 10};
// Type E has no keys in the first group: SlotOf puts its keys 0 to 9 at slots 8 to 17.
constexpr uint8_t TypeE = 5;
// Key slots: the first group from slot 0 carries five keys, the second from slot 8 the rest.
constexpr std::size_t SecondGroup = 8;
constexpr int FirstGroupKeys = 5;

constexpr uint8_t NotificationCommand = 0x81;
constexpr uint8_t NotificationLength = 61;
// The 32 key slots fill bytes 4 to 35, so they end right before the lever at 36. A change of
// KeySlots has to move the offsets after it.
constexpr std::size_t KeysAt = 4;
constexpr std::size_t LeverAt = 36;
constexpr std::size_t DialAt = 37;
constexpr std::size_t BrakeAt = 38;
// The brake request [08][on][00]; bit 0 of the notification's brake byte answers it.
constexpr uint8_t BrakeCommand = 0x08;
constexpr std::size_t TicketAt = 39;

// Low byte first: 34 12 gives 0x1234. The caller has checked that both bytes are there.
uint16_t Read16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

} // namespace

// Slots start at 0 and those of the type's keys become Released, so 0 marks a slot without a key:
// type C with five keys fills slots 0 to 4, type B with twelve also 8 to 14. A type beyond the
// table gets no keys.
PanelModule::PanelModule(const Record& record, Recorder recorder)
    : AcknowledgingModule(record), _record(record), _recorder(std::move(recorder)), _slots(KeySlots, 0)
{
    const std::size_t type = record.type[0];
    const int keys = type < KeysOfType.size() ? KeysOfType[type] : 0;
    for (int key = 0; key < keys; ++key) {
        if (const auto slot = SlotOf(key))
            _slots[*slot] = Released;
    }
}

// For types other than E, key 4 is slot 4, key 5 jumps to slot 8 and key 14 is slot 17. The bound
// is the slot range, not the type's key count: key 28 still fits at slot 31, key 29 gives none.
std::optional<std::size_t> PanelModule::SlotOf(int key) const
{
    if (key < 0)
        return std::nullopt;
    std::size_t slot = 0;
    if (_record.type[0] == TypeE)
        slot = SecondGroup + static_cast<std::size_t>(key);
    else if (key < FirstGroupKeys)
        slot = static_cast<std::size_t>(key);
    else
        slot = SecondGroup + static_cast<std::size_t>(key - FirstGroupKeys);
    if (slot >= static_cast<std::size_t>(KeySlots))
        return std::nullopt;
    return slot;
}

// JustPressed lives for one notification: it is queued, then the slot becomes Hold, which later
// notifications and repeats carry. Both happen under one lock, so no other thread sees the passing
// state.
bool PanelModule::Press(int key)
{
    const auto slot = SlotOf(key);
    if (!slot)
        return false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _slots[*slot] = JustPressed;
        QueueLocked();
        _slots[*slot] = Hold;
    }
    _wake.notify_all();
    return true;
}

bool PanelModule::Release(int key)
{
    const auto slot = SlotOf(key);
    if (!slot)
        return false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _slots[*slot] = JustReleased;
        QueueLocked();
        _slots[*slot] = Released;
    }
    _wake.notify_all();
    return true;
}

// Steps are an event and not a state. They go back to 0 once queued, or a repeat from Poll would
// turn the dial again.
void PanelModule::Turn(int steps)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _dialSteps = steps;
        QueueLocked();
        _dialSteps = 0;
    }
    _wake.notify_all();
}

void PanelModule::MoveLever(uint8_t value)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _lever = value;
        QueueLocked();
    }
    _wake.notify_all();
}

// Replaces the whole byte and queues even when nothing changed, unlike the host's brake request in
// Receive, which touches bit 0 alone.
void PanelModule::SetBrake(uint8_t value)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _brake = value;
        QueueLocked();
    }
    _wake.notify_all();
}

// Keys, lever, brake and ticket keep their values; the host has to switch notifications on again.
void PanelModule::Reset()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _notifying = false;
    _period = std::chrono::milliseconds(0);
    _notifications.clear();
}

// A counter instead of a flag: each waiting Poll compares it with the value it saw on entry, so
// all of them end and nobody has to reset it.
void PanelModule::WakeReaders()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_wakeups;
    }
    _wake.notify_all();
}

void PanelModule::SetBusyCrcAnswers(int count)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _busyCrcAnswers = count;
}

void PanelModule::SetStuckSector(uint16_t sector)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _stuck.insert(sector);
}

void PanelModule::SetUnreadableSector(uint16_t sector)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _unreadable.insert(sector);
}

bool PanelModule::Notifying() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _notifying;
}

// Takes no lock, as Receive also reads the callback without one; hence it has to be set before
// transfers run.
void PanelModule::SetReenumerate(Reenumerate reenumerate)
{
    _reenumerate = std::move(reenumerate);
}

void PanelModule::SetBootLoader(bool inBootLoader)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _inBootLoader = inBootLoader;
    _notifying = false;
    _notifications.clear();
    // Major and minor as the module's record has them.
    _boot.SetVersion(_record.softwareVersion[2], _record.softwareVersion[1]);
}

bool PanelModule::InBootLoader() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _inBootLoader;
}

std::size_t PanelModule::FlashEnd() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _flashEnd;
}

// While notifications are off the caller's state change stays but no report is made and no ticket
// used. The ticket goes low byte first, so 300 is sent as 2C 01, and it wraps to 0 after 65535.
void PanelModule::QueueLocked()
{
    if (!_notifying)
        return;
    Report report(64, 0);
    report[0] = NotificationCommand;
    report[1] = _record.type[0];
    report[2] = NotificationLength;
    report[3] = _record.position;
    std::copy(_slots.begin(), _slots.end(), report.begin() + KeysAt);
    report[LeverAt] = _lever;
    report[BrakeAt] = _brake;
    // Clamped before the cast to one signed byte: 200 steps become 127, and -3 is sent as FD.
    report[DialAt] = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(_dialSteps, -128, 127)));
    ++_ticket;
    report[TicketAt] = static_cast<uint8_t>(_ticket & 0xFF);
    report[TicketAt + 1] = static_cast<uint8_t>(_ticket >> 8);
    _notifications.push_back(std::move(report));
}

// The recorder sees the report first, whatever the state. Boot loader, reset and flash requests
// return their own answers; the notification and brake requests change state here and then fall
// through to the base class for their acknowledgement.
std::vector<PanelModule::Report> PanelModule::Receive(const Report& out)
{
    if (_recorder)
        _recorder(out);
    if (InBootLoader()) {
        SimulatedBootLoader::Answer answer = _boot.Receive(out.data(), out.size());
        if (answer.jump && _reenumerate)
            _reenumerate(false);
        return std::move(answer.reports);
    }
    if (out.size() >= 3 && out[0] == 0x03 && out[1] == 0x01 && out[2] == 0x00) {
        // The acknowledgement is made before the owner is told, while the module is still in its
        // old state.
        std::vector<Report> answers = AcknowledgingModule::Receive(out);
        if (_reenumerate)
            _reenumerate(true);
        return answers;
    }
    if (out.size() >= 5 && out[0] == 0x06 && out[1] == 0x03) {
        std::lock_guard<std::mutex> lock(_mutex);
        // Bytes 3 and 4 are the period: E8 03 repeats every 1000 ms. A period of 0 switches
        // notifications on without repeats, as Poll repeats for periods above 0 only.
        _notifying = !(out[3] == 0xFF && out[4] == 0xFF);
        _period = std::chrono::milliseconds(_notifying ? Read16(out.data() + 3) : 0);
        _lastSent = std::chrono::steady_clock::now();
        if (!_notifying)
            _notifications.clear();
    }
    if (out.size() >= 3 && out[0] == BrakeCommand) {
        // The module brakes as asked and tells so in its next notification, as the
        // framework waits for before it takes dial steps again.
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // The other bits stay: a brake byte of 05 becomes 04 when the request switches the
            // brake off.
            const uint8_t brake = static_cast<uint8_t>((_brake & ~1u) | (out[1] != 0 ? 1u : 0u));
            if (brake != _brake) {
                _brake = brake;
                QueueLocked();
            }
        }
        _wake.notify_all();
    }
    if (!out.empty() && out[0] == ModuleSimulator::FlashCommand)
        return AnswerFlash(out);
    return AcknowledgingModule::Receive(out);
}

std::vector<PanelModule::Report> PanelModule::AnswerFlash(const Report& out)
{
    std::set<uint16_t> stuck;
    bool busy = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Copied, so that the flash work below runs without the module's lock.
        stuck = _stuck;
        if (out.size() >= 5 && out[1] == ModuleSimulator::ReadSub && _unreadable.count(Read16(out.data() + 3)) != 0)
            return {};
        if (out.size() >= 2 && out[1] == ModuleSimulator::CrcSub && _busyCrcAnswers > 0) {
            --_busyCrcAnswers;
            busy = true;
        }
        // [05][00][length][sector][offset][bytes]: the written range.
        if (out.size() >= 7 && out[1] == ModuleSimulator::WriteSub && out[2] >= 4) {
            // The length counts four bytes of sector and offset, so 0x34 means 48 data bytes. The
            // check for at least 4 keeps the subtraction from wrapping. The end only grows;
            // SaveFlash takes its file size from it.
            const std::size_t start = Read16(out.data() + 3) * ModuleSimulator::SectorSize + Read16(out.data() + 5);
            _flashEnd = std::max(_flashEnd, start + (out[2] - 4u));
        }
    }
    // A stuck sector's bytes are put back after the request was carried out.
    std::vector<std::pair<uint16_t, Report>> kept;
    for (const uint16_t sector : stuck)
        kept.emplace_back(sector, _flash.Read(sector, 0, ModuleSimulator::SectorSize));
    std::vector<Report> answers = _flash.Answer(out.data(), out.size());
    if (busy) {
        Report answer(64, 0);
        answer[0] = ModuleSimulator::FlashCommand;
        answer[1] = ModuleSimulator::CrcSub;
        answer[2] = 0x02;
        answer[3] = 0x01;
        // Busy goes in front of the real answer, so the host reads both in turn from one request.
        answers.insert(answers.begin(), std::move(answer));
    }
    for (const auto& [sector, bytes] : kept)
        _flash.Write(sector, 0, bytes);
    return answers;
}

// Each round tries a queued report, then a wake-up, then a due repeat, and the time-out last. So a
// read with time-out 0 still gets what is ready.
std::optional<PanelModule::Report> PanelModule::Poll(unsigned int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(_mutex);
    const uint64_t wakeups = _wakeups;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!_notifications.empty()) {
            Report next = std::move(_notifications.front());
            _notifications.pop_front();
            _lastSent = Clock::now();
            return next;
        }
        if (_wakeups != wakeups)
            return std::nullopt;
        const Clock::time_point now = Clock::now();
        Clock::time_point until = deadline;
        // The state again once a period passed without a change, as modules repeat it.
        if (_notifying && _period.count() > 0) {
            const Clock::time_point repeat = _lastSent + _period;
            if (repeat <= now) {
                // The next round delivers this report and sets _lastSent, which moves the
                // following repeat one period on.
                QueueLocked();
                continue;
            }
            until = std::min(until, repeat);
        }
        if (now >= deadline)
            return std::nullopt;
        // The wait gives up the lock, so that Press and the others can queue. A wake without cause
        // does no harm, since the loop checks everything again.
        _wake.wait_until(lock, until);
    }
}

} // namespace Oru::Testing
