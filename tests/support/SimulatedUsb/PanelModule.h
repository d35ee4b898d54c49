// One simulated panel module behind a USB device: acknowledgements, its information record, status notifications, and a flash memory.
#pragma once

#include "support/ModuleSimulator.h"
#include "support/SimulatedBootLoader.h"
#include "support/SimulatedModule.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Oru::Testing {

// Answers as AcknowledgingModule does (its record for [04][00][00], an
// acknowledgement for every other request), the flash command (5) through a
// ModuleSimulator, and once the host switched notifications on ([06][03]
// with any period but FFFF) sends one notification per change: key presses
// and releases, dial steps, lever values. A read that finds nothing to send
// waits up to its time-out, as the hardware does, and gives nothing.
//
// A brake request ([08][on][00]) sets or clears bit 0 of the brake byte and,
// when that changes it, queues a notification carrying it.
//
// A stuck sector keeps its bytes through writes and erases, which are
// acknowledged all the same. Every report written is handed to the
// recorder, if one is set.
//
// In its boot loader the module answers boot-loader frames only (through a
// SimulatedBootLoader) and sends no notifications. A reset into the boot
// loader ([03][01][00]) is acknowledged and a jump to the application
// (JMP_TO_APP) is not; after either the module asks to be re-enumerated in
// its new state, which its owner does a moment later.
//
// Any thread may act on the module while a transfer thread asks it.
class PanelModule : public AcknowledgingModule
{
public:
    // The key state bytes of a notification.
    static constexpr uint8_t Released = 1;
    static constexpr uint8_t JustPressed = 2;
    static constexpr uint8_t Hold = 3;
    static constexpr uint8_t JustReleased = 4;
    static constexpr int KeySlots = 32;

    // Called with each report written to the module, on the transfer's thread.
    using Recorder = std::function<void(const Report& out)>;
    // Called on the transfer's thread, without the module's lock, with the state the module leaves for.
    using Reenumerate = std::function<void(bool bootLoader)>;

    PanelModule(const Record& record, Recorder recorder);

    // The key's slot in the notification; none for a key the layout cannot hold.
    std::optional<std::size_t> SlotOf(int key) const;

    // Each queues one notification while notifications are on; the state
    // changes also when they are off, as the module's own keys would.
    // False for a key without a slot.
    bool Press(int key);
    bool Release(int key);
    void Turn(int steps);
    void MoveLever(uint8_t value);
    // The brake state byte of the notification.
    void SetBrake(uint8_t value);

    // Powered off and on: notifications off, nothing queued; the flash stays.
    void Reset();
    // Ends a read waiting for a notification at once (the device went away).
    void WakeReaders();

    void SetStuckSector(uint16_t sector);
    // Block reads of the sector go unanswered.
    void SetUnreadableSector(uint16_t sector);
    // The next `count` CRC requests are first answered busy ([05][02][02][01]).
    void SetBusyCrcAnswers(int count);
    bool Notifying() const;

    // Set before the module is plugged.
    void SetReenumerate(Reenumerate reenumerate);
    void SetBootLoader(bool inBootLoader);
    bool InBootLoader() const;
    SimulatedBootLoader& BootLoader() { return _boot; }

    // The flash behind the module, and the highest address written plus one.
    ModuleSimulator& Flash() { return _flash; }
    std::size_t FlashEnd() const;

    std::vector<Report> Receive(const Report& out) override;
    std::optional<Report> Poll(unsigned int timeoutMs) override;

private:
    // A notification of the current state; called with _mutex held.
    void QueueLocked();
    std::vector<Report> AnswerFlash(const Report& out);

    const Record _record;
    const Recorder _recorder;
    ModuleSimulator _flash;
    SimulatedBootLoader _boot;
    Reenumerate _reenumerate;

    // Guards everything below; a read waits on `_wake` for a notification.
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _notifying = false;
    // The notification period the host asked for; the state is sent again after it.
    std::chrono::milliseconds _period{0};
    std::chrono::steady_clock::time_point _lastSent;
    std::vector<uint8_t> _slots;
    uint8_t _lever = 0;
    uint8_t _brake = 0;
    int _dialSteps = 0;
    uint16_t _ticket = 0;
    std::deque<Report> _notifications;
    // Bumped by WakeReaders, so that a waiting read ends.
    uint64_t _wakeups = 0;
    std::set<uint16_t> _stuck;
    std::set<uint16_t> _unreadable;
    int _busyCrcAnswers = 0;
    std::size_t _flashEnd = 0;
    bool _inBootLoader = false;
};

} // namespace Oru::Testing
