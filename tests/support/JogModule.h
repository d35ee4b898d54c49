// A simulated jog module: it reports the turns a test queues and brakes as the host's Brake requests say.
#pragma once

#include "support/SimulatedModule.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace Oru::Testing {

// Acknowledges and identifies itself as AcknowledgingModule does. A Brake
// request [08][on][00] sets its brake and, once the host switched
// notifications on, queues a report of it. Each queued report is one
// notification [81][type][3D][position] with the movement in byte 37, the
// brake in bit 0 of byte 38 (as it stands when the report leaves) and a
// ticket counting from 1, delivered once the host switched notifications
// on; with nothing to deliver a read times out. Any thread
// may turn the dial and read the records while a transfer thread asks it.
class JogModule : public AcknowledgingModule
{
public:
    explicit JogModule(const Record& record) : AcknowledgingModule(record), _record(record) {}

    // Queues one report of `steps` raw steps.
    void Turn(int8_t steps)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _movements.push_back(steps);
        }
        _wake.notify_all();
    }

    bool Notifying() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _notifying;
    }

    bool Braked() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _brake;
    }

    // The sub-commands of the Brake requests received (1 on, 0 off), in order.
    std::vector<uint8_t> BrakeRequests() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _brakeRequests;
    }

    std::vector<Report> Receive(const Report& out) override
    {
        if (out.size() >= 3) {
            std::lock_guard<std::mutex> lock(_mutex);
            if (out[0] == 0x08) {
                _brakeRequests.push_back(out[1]);
                const bool brake = out[1] != 0;
                if (brake != _brake)
                    _movements.push_back(0);
                _brake = brake;
            } else if (out[0] == 0x06 && out[1] == 0x03 && out.size() >= 5) {
                _notifying = !(out[3] == 0xFF && out[4] == 0xFF);
            }
        }
        _wake.notify_all();
        return AcknowledgingModule::Receive(out);
    }

    std::optional<Report> Poll(unsigned int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (!_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [this] { return _notifying && !_movements.empty(); }))
            return std::nullopt;
        const int8_t movement = _movements.front();
        _movements.pop_front();
        ++_ticket;
        Report report(64, 0);
        report[0] = 0x81;
        report[1] = _record.type[0];
        report[2] = 61;
        report[3] = _record.position;
        report[37] = static_cast<uint8_t>(movement);
        report[38] = _brake ? 1 : 0;
        report[39] = static_cast<uint8_t>(_ticket & 0xFF);
        report[40] = static_cast<uint8_t>(_ticket >> 8);
        return report;
    }

private:
    const Record _record;
    // Guards everything below; the poll waits on `_wake` for a queued report.
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<int8_t> _movements;
    bool _notifying = false;
    bool _brake = false;
    uint16_t _ticket = 0;
    std::vector<uint8_t> _brakeRequests;
};

} // namespace Oru::Testing
