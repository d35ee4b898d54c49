// The module behind a scripted USB device's endpoints, and a simple one that acknowledges and identifies itself.
#pragma once

#include "Oru/DevireController/Tessolan/ModuleInfoTessolan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace Oru::Testing {

// Receives each OUT report written to endpoint 0x01 and produces the IN
// reports that endpoint 0x81 then delivers, in order. Called on the thread
// performing the transfer.
class ISimulatedModule
{
public:
    using Report = std::vector<uint8_t>;

    virtual ~ISimulatedModule() = default;
    virtual std::vector<Report> Receive(const Report& out) = 0;

    // A read of endpoint 0x81 found nothing queued: the module may send a
    // report now, waiting up to `timeoutMs` for one as the hardware would.
    // Nothing leaves the read to the device's silence. Called without the
    // library's lock on the reading thread.
    virtual std::optional<Report> Poll(unsigned int /*timeoutMs*/) { return std::nullopt; }
};

// Answers an information request [04][00][00] with [04][00][16] and its
// record, and every other request with [cmd][sub][02][AA][55]; all IN
// reports are 64 bytes, as modules send them.
class AcknowledgingModule : public ISimulatedModule
{
public:
    using Record = Oru::DevireController::Tessolan::ModuleInfoTessolan;

    explicit AcknowledgingModule(const Record& record = Record{}) : _record(record) {}

    std::vector<Report> Receive(const Report& out) override
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _received.push_back(out);
        }
        if (out.size() < 2)
            return {};
        Report in(64, 0);
        in[0] = out[0];
        in[1] = out[1];
        if (out[0] == 4) {
            in[2] = static_cast<uint8_t>(sizeof(Record));
            std::memcpy(in.data() + 3, &_record, sizeof(Record));
        } else {
            in[2] = 0x02;
            in[3] = 0xAA;
            in[4] = 0x55;
        }
        return {in};
    }

    std::vector<Report> Received() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _received;
    }

private:
    const Record _record;
    // Guards _received: transfers and the test read it from different threads.
    mutable std::mutex _mutex;
    std::vector<Report> _received;
};

} // namespace Oru::Testing
