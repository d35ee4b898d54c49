// A module connection for benchmarks that acknowledges every request at once.
#pragma once

#include "Oru/DevireController/Communication/ICommunication.h"

#include <cstdint>
#include <vector>

namespace Oru::Bench {

// Acknowledges every request with a 64-byte report on the next read and counts
// the reports each way. Only the dispatching thread writes and reads, so it
// needs no lock.
class InstantModule : public Oru::DevireController::Communication::ICommunication
{
public:
    void* GetHandle() const override { return const_cast<InstantModule*>(this); }
    bool IsDevice(void* device) const override { return device == this; }

    int Write(const void* data, std::size_t length, int) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        _command = bytes[0];
        _subCommand = bytes[1];
        _answer = true;
        ++out;
        return static_cast<int>(length);
    }

    int Read(std::vector<uint8_t>& data, int, int) override
    {
        if (!_answer)
            return -7;
        _answer = false;
        ++in;
        data.assign(64, 0);
        data[0] = _command;
        data[1] = _subCommand;
        data[2] = 2;
        data[3] = 0xAA;
        data[4] = 0x55;
        return 64;
    }

    int64_t out = 0;
    int64_t in = 0;

private:
    uint8_t _command = 0;
    uint8_t _subCommand = 0;
    bool _answer = false;
};

} // namespace Oru::Bench
