// A simulated module that identifies itself, reports the key states a test sets in its notifications and records the LED reports it receives.
#pragma once

#include "support/SimulatedModule.h"

#include "Oru/DevireController/ModuleType.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace Oru::Testing {

// Acknowledges and identifies itself as AcknowledgingModule does. Once the
// host switched notifications on ([06][03][02][period], any period but
// FFFF), a read that finds nothing queued waits up to its time-out for a
// key change and then gets one notification [81][type][3D][position], the
// 32 key slots, lever, dial, brake and a ticket counting from 1; with no
// change the read times out, as a module that repeats its state is
// filtered by the host anyway. Any thread may set keys and read the
// records while a transfer thread asks the module.
class NotifyingModule : public AcknowledgingModule
{
public:
    using ModuleType = Oru::DevireController::ModuleType;

    static constexpr uint8_t Released = 1;
    static constexpr uint8_t JustPressed = 2;
    static constexpr uint8_t JustReleased = 4;

    // Every one of the `keys` keys starts released.
    NotifyingModule(const Record& record, int keys) : AcknowledgingModule(record), _record(record)
    {
        for (int key = 0; key < keys; ++key)
            _slots[SlotOf(key)] = Released;
    }

    // The key's state byte in the next notification.
    void SetKey(int key, uint8_t state)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _slots[SlotOf(key)] = state;
            _changed = true;
        }
        _wake.notify_all();
    }

    bool Notifying() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _notifying;
    }

    // The LED commands received ([00][group][3 x count][colours]), in order.
    std::vector<Report> LedReports() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _leds;
    }

    // The last LED command of that group; empty when none came.
    Report LastLedReport(uint8_t group) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (auto it = _leds.rbegin(); it != _leds.rend(); ++it) {
            if ((*it)[1] == group)
                return *it;
        }
        return {};
    }

    std::vector<Report> Receive(const Report& out) override
    {
        if (out.size() >= 3) {
            std::lock_guard<std::mutex> lock(_mutex);
            if (out[0] == 0x00)
                _leds.push_back(out);
            else if (out[0] == 0x06 && out[1] == 0x03 && out.size() >= 5)
                _notifying = !(out[3] == 0xFF && out[4] == 0xFF);
        }
        return AcknowledgingModule::Receive(out);
    }

    std::optional<Report> Poll(unsigned int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (!_notifying)
            return std::nullopt;
        if (!_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return _changed; }))
            return std::nullopt;
        _changed = false;
        ++_ticket;
        Report report(64, 0);
        report[0] = 0x81;
        report[1] = _record.type[0];
        report[2] = 61;
        report[3] = _record.position;
        for (std::size_t slot = 0; slot < _slots.size(); ++slot)
            report[4 + slot] = _slots[slot];
        report[39] = static_cast<uint8_t>(_ticket & 0xFF);
        report[40] = static_cast<uint8_t>(_ticket >> 8);
        return report;
    }

private:
    // The wire layout of the key slots: a type E module's keys fill the
    // second group only; the others' first five keys fill the first group
    // (slots 0 to 4) and the rest the second one from slot 8.
    std::size_t SlotOf(int key) const
    {
        const auto type = static_cast<ModuleType>(_record.type[0] | (_record.type[1] << 8));
        if (type == ModuleType::E_10Buttons || key >= 5)
            return static_cast<std::size_t>(8 + (type == ModuleType::E_10Buttons ? key : key - 5));
        return static_cast<std::size_t>(key);
    }

    const Record _record;
    // Guards everything below; the poll waits on `_wake` for `_changed`.
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::array<uint8_t, 32> _slots{};
    bool _changed = false;
    bool _notifying = false;
    uint16_t _ticket = 0;
    std::vector<Report> _leds;
};

} // namespace Oru::Testing
