// The byte pipe of one module over USB: interrupt reports out on endpoint 0x01 and in on 0x81.
#pragma once

#include "Oru/DevireController/Communication/ICommunication.h"
#include "Oru/DevireController/Usb/UsbHandle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Oru::DevireController::Usb {

// Owns the device handle: destroying it releases the interface, re-attaches
// a detached kernel driver and closes the device. Write and Read are called
// one at a time (the module's task queue sees to it); GetHandle, GetName and
// IsDevice may be called from any thread. Hot-plug events of the bus are
// delivered by libusb inside the transfers of Write and Read.
class UsbCommunication : public Communication::ICommunication
{
public:
    static constexpr unsigned char OutEndpoint = 0x01;
    static constexpr unsigned char InEndpoint = 0x81;
    static constexpr std::size_t ReportSize = 64;
    static constexpr unsigned int WriteTimeoutMs = 100;

    // Takes over the handle, claimed interface and detached flag of `handle`,
    // which is left with nothing to close.
    UsbCommunication(UsbHandle&& handle, std::string name);
    ~UsbCommunication() override;

    void* GetHandle() const override;
    std::string GetName() const override;
    bool IsDevice(void* device) const override;
    // Reports of at most 64 bytes, each transfer with 100 ms; a failed
    // transfer is logged and costs one try. -2 once closed.
    int Write(const void* buffer, std::size_t length, int tries) override;
    // One 64-byte report. A time-out (-7) or a vanished device (-4) costs a
    // try without a log line; a zero-length packet costs none, and once a
    // positive time-out has passed since the call began the result is 0.
    // -2 once closed.
    int Read(std::vector<uint8_t>& data, int timeoutMs, int tries) override;

private:
    UsbHandle _handle;
    const std::string _name;
};

} // namespace Oru::DevireController::Usb
