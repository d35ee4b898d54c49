// The three strings a USB device describes itself with, and how they are read.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace Oru::DevireController {

class UsbHandle;

// Each string is empty when it could not be read.
struct DeviceInfo
{
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
};

// The ASCII string descriptor `index` of the open device; empty when libusb
// reports an error (index 0 included, which names no string).
std::string GetValue(const UsbHandle& handle, uint8_t index);

// Product, a blank, manufacturer, and a blank and the serial number when there is one.
std::ostream& operator<<(std::ostream& os, const DeviceInfo& info);

} // namespace Oru::DevireController
