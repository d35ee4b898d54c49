// Reading and writing the strings of a USB device.
#include "Oru/DevireController/Usb/DeviceInfo.h"

#include "Oru/DevireController/Usb/UsbHandle.h"

namespace Oru::DevireController {

// Fetches one string descriptor through the handle's own library and turns a failed read into an
// empty string, which the output operator relies on to leave out a missing serial number.
std::string GetValue(const UsbHandle& handle, uint8_t index)
{
    unsigned char buffer[256] = {};
    const int length =
        handle.GetLibrary().GetStringDescriptorAscii(handle.Get(), index, buffer, static_cast<int>(sizeof buffer));
    if (length < 0)
        return {};
    // The reported length is capped at the 256 bytes of the buffer, so the copy cannot run past
    // its end.
    const auto size = static_cast<std::size_t>(length) < sizeof buffer ? static_cast<std::size_t>(length) : sizeof buffer;
    return std::string(reinterpret_cast<const char*>(buffer), size);
}

std::ostream& operator<<(std::ostream& os, const DeviceInfo& info)
{
    os << info.product << ' ' << info.manufacturer;
    if (!info.serialNumber.empty())
        os << ' ' << info.serialNumber;
    return os;
}

} // namespace Oru::DevireController
