// Interrupt-report writes and reads of one module over USB.
#include "Oru/DevireController/Usb/UsbCommunication.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Usb/UsbDiagnostics.h"
#include "Oru/Wy/Core/Exception.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace Oru::DevireController::Usb {

using Communication::CommunicationError;

// Exchanges interrupt reports with one module through the USB handle it owns. Write sends a buffer
// in pieces of at most one report, and Read collects exactly one full report. In both, only failed
// transfers use up `tries`, and the result is a byte count or the code of the last failure. Both
// look at the handle first, because a closed connection has none.
UsbCommunication::UsbCommunication(UsbHandle&& handle, std::string name)
    : _handle(std::move(handle)), _name(std::move(name))
{
}

UsbCommunication::~UsbCommunication() = default;

void* UsbCommunication::GetHandle() const
{
    return _handle.Get();
}

std::string UsbCommunication::GetName() const
{
    return _name;
}

// The null check comes first, so a closed connection matches no device. Otherwise the device's
// address is its identity.
bool UsbCommunication::IsDevice(void* device) const
{
    libusb_device_handle* const handle = _handle.Get();
    return handle != nullptr && static_cast<void*>(_handle.GetLibrary().GetDevice(handle)) == device;
}

int UsbCommunication::Write(const void* buffer, std::size_t length, int tries)
{
    PRECONDITION(buffer);
    libusb_device_handle* const handle = _handle.Get();
    if (handle == nullptr)
        return CommunicationError::InvalidParam;

    // libusb takes a mutable pointer for both directions; an OUT transfer only reads it.
    auto* const bytes = const_cast<unsigned char*>(static_cast<const unsigned char*>(buffer));
    std::size_t written = 0;
    int lastCode = 0;
    bool lastFailed = false;
    while (tries != 0 && written < length) {
        // A length of ReportSize + 1 goes out as one full report and then a single byte. After a
        // partial transfer the next piece starts at the first unsent byte.
        const int chunk = static_cast<int>(std::min(length - written, ReportSize));
        int transferred = 0;
        const int code = _handle.GetLibrary().InterruptTransfer(handle, OutEndpoint, bytes + written, chunk,
                                                                &transferred, WriteTimeoutMs);
        // Closed meanwhile on another thread: the handle must not be used again.
        if (_handle.Get() == nullptr)
            break;
        if (code == 0) {
            written += static_cast<std::size_t>(transferred);
            lastFailed = false;
        } else {
            PrintErrorCode(code, "Write", this);
            lastCode = code;
            lastFailed = true;
            --tries;
        }
    }
    // A later success clears an earlier failure. With `tries` at 2, one failed transfer followed
    // by good ones still returns the full length; a second failure returns its code, even if some
    // bytes went out.
    return lastFailed ? lastCode : static_cast<int>(written);
}

int UsbCommunication::Read(std::vector<uint8_t>& data, int timeoutMs, int tries)
{
    libusb_device_handle* const handle = _handle.Get();
    if (handle == nullptr)
        return CommunicationError::InvalidParam;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const std::chrono::milliseconds timeout(timeoutMs);
    std::array<unsigned char, ReportSize> report;
    std::size_t received = 0;
    int lastCode = 0;
    while (tries != 0 && received < ReportSize) {
        int transferred = 0;
        // A negative timeout is raised to 0, which libusb takes as waiting without limit.
        const int code = _handle.GetLibrary().InterruptTransfer(
            handle, InEndpoint, report.data() + received, static_cast<int>(ReportSize - received), &transferred,
            static_cast<unsigned int>(std::max(timeoutMs, 0)));
        if (code == 0) {
            // An empty but successful transfer costs no try. With a positive timeout, the read
            // gives up with 0 once that time has passed since the start.
            if (transferred > 0) {
                received += std::min(static_cast<std::size_t>(transferred), ReportSize - received);
            } else if (timeoutMs > 0 && Clock::now() - start >= timeout) {
                return 0;
            }
            continue;
        }
        // Timeouts and a vanished device are not logged, but they use up a try like other errors.
        if (code != CommunicationError::Timeout && code != CommunicationError::NoDevice)
            PrintErrorCode(code, "Read", this);
        lastCode = code;
        --tries;
    }
    // An incomplete report is discarded and `data` keeps its old content; only a full report
    // replaces it.
    if (received < ReportSize)
        return lastCode;
    data.assign(report.begin(), report.end());
    return static_cast<int>(ReportSize);
}

} // namespace Oru::DevireController::Usb
