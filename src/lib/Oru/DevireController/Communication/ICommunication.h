// The byte pipe of one module connection: one report written, one report read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Oru::DevireController::Communication {

// Implemented by the USB transport, the fake bus and the packet-trace
// decorators. Owned by its module; destroying it ends its input and output.
class ICommunication
{
public:
    virtual ~ICommunication();

    // The connection's identity (the USB device handle); null once closed.
    virtual void* GetHandle() const = 0;
    // A short name; empty unless the implementation has one.
    virtual std::string GetName() const;
    // Whether the connection belongs to that bus device.
    virtual bool IsDevice(void* device) const = 0;
    // Writes one report with up to `tries` transfer attempts: the number of
    // bytes written or a negative CommunicationError code.
    virtual int Write(const void* data, std::size_t length, int tries) = 0;
    // Reads one report into `data`, replacing its contents: the number of
    // bytes read (64 for a report); 0 when the time-out passed without data,
    // leaving `data` as it was; or a negative code (-7 for a time-out at the
    // transport). `timeoutMs` 0 means no limit at the transport.
    virtual int Read(std::vector<uint8_t>& data, int timeoutMs, int tries) = 0;
};

} // namespace Oru::DevireController::Communication
