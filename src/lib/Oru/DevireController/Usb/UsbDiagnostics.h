// The log texts of the USB bus: device classes, descriptor and device lines, and libusb error lines.
#pragma once

#include "Oru/DevireController/Usb/DeviceInfo.h"

#include <cstdint>
#include <ostream>
#include <string>

struct libusb_device;
struct libusb_device_descriptor;

namespace Oru::DevireController::Usb {

class IUsbLibrary;
class UsbCommunication;

// Numbers are lower-case hexadecimal; every function restores the stream's
// width, fill and flags.

// The name of a USB device class; "Unknown" for a class without one.
const char* GetClass(uint8_t deviceClass);

// "ID vvvv:pppp", " Tessolan" for a module's ids, then the class unless it
// is 0. PreCondition for a descriptor that is not a whole device descriptor.
std::ostream& LogInfo(std::ostream& os, const libusb_device_descriptor& desc);

// The device pointer, its bus and port numbers and the LogInfo text, then a
// blank and `text` when it is not null.
std::ostream& Log(std::ostream& os, IUsbLibrary& library, libusb_device* device,
                  const libusb_device_descriptor& desc, const char* text);

// The Log line with `text`, a blank and the device's strings.
std::string ToString(const char* text, IUsbLibrary& library, libusb_device* device,
                     const libusb_device_descriptor& desc, const DeviceInfo& info);

// Logs a negative code at Error: the connection's handle and name when one
// is given, `text` (null reads as empty), the code's text and the code in
// parentheses. A code of 0 or more is not an error and logs nothing.
void PrintErrorCode(int code, const char* text, const UsbCommunication* communication = nullptr);
void PrintErrorCode(int code, const std::string& text, const UsbCommunication* communication = nullptr);

// A pointer as printf's "%p" writes it.
std::string PointerText(const void* pointer);

} // namespace Oru::DevireController::Usb
