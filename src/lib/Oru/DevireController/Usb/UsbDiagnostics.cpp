// The log texts of the USB bus.
#include "Oru/DevireController/Usb/UsbDiagnostics.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Communication/CommunicationProtocol.h"
#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/Usb/IUsbLibrary.h"
#include "Oru/DevireController/Usb/UsbBus.h"
#include "Oru/DevireController/Usb/UsbCommunication.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/StreamFlagsGuard.h"

#include <libusb.h>

#include <cstdio>
#include <sstream>

namespace Oru::DevireController::Usb {

namespace {
// Builds the text of USB log lines in layers: LogInfo writes the ids and class of a descriptor,
// Log puts the device's pointer and place on the bus before it, and ToString adds the device's
// strings. The stream functions switch to hexadecimal with zero fill through a guard that gives
// the caller's format back. PrintErrorCode stands apart from these and sends negative codes
// straight to the logger.
constexpr uint16_t ModuleProductId = 0xF04F;
} // namespace

// The results are string literals: they stay valid for the whole run and must not be freed.
const char* GetClass(uint8_t deviceClass)
{
    switch (deviceClass) {
    case 0: return "Interface";
    case 1: return "Audio";
    case 2: return "Comm";
    case 3: return "HID";
    case 4: return "4";
    case 5: return "Physical";
    case 6: return "Image";
    case 7: return "Printer";
    case 8: return "Storage";
    case 9: return "HUB";
    case 10: return "Data";
    case 11: return "SmartCard";
    case 12: return "0xc";
    case 13: return "ContentSecurity";
    case 14: return "Video";
    case 15: return "Healthcare";
    case 0xDC: return "Diagnostic";
    case 0xE0: return "Wireless";
    case 0xFE: return "Application";
    case 0xFF: return "VendorSpecific";
    default: return "Unknown";
    }
}

std::ostream& LogInfo(std::ostream& os, const libusb_device_descriptor& desc)
{
    // Both checks come before the first write, so a refused descriptor leaves no half line in
    // `os`.
    PRECONDITION(desc.bLength >= sizeof(libusb_device_descriptor));
    PRECONDITION(desc.bDescriptorType == LIBUSB_DT_DEVICE);

    Oru::Wy::Core::StreamFlagsGuard guard(os, std::ios_base::hex, 0, '0');
    os << "ID ";
    // A stream's width holds for the next output alone and is set again before each number: vendor
    // 0x12 and product 0xa give "0012:000a".
    os.width(4);
    os << desc.idVendor << ':';
    os.width(4);
    os << desc.idProduct;
    if (desc.idVendor == UsbBus::ModuleVendorId && desc.idProduct == ModuleProductId)
        os << " Tessolan";
    if (desc.bDeviceClass != 0) {
        os << ' ';
        // A hub shows just its name; class 3 with subclass 1 gives " 03:01 HID".
        if (desc.bDeviceClass != LIBUSB_CLASS_HUB) {
            os.width(2);
            // Without the cast the stream would write the uint8_t as a character.
            os << static_cast<unsigned>(desc.bDeviceClass) << ':';
            os.width(2);
            os << static_cast<unsigned>(desc.bDeviceSubClass) << ' ';
        }
        os << GetClass(desc.bDeviceClass);
    }
    return os;
}

std::ostream& Log(std::ostream& os, IUsbLibrary& library, libusb_device* device,
                  const libusb_device_descriptor& desc, const char* text)
{
    {
        // The guard ends with this block, so LogInfo and `text` start from the caller's format.
        Oru::Wy::Core::StreamFlagsGuard guard(os, std::ios_base::hex, 0, '0');
        os << PointerText(device) << " Bus ";
        os.width(3);
        os << static_cast<unsigned>(library.GetBusNumber(device)) << " Device ";
        os.width(3);
        os << static_cast<unsigned>(library.GetPortNumber(device)) << ": ";
    }
    LogInfo(os, desc);
    if (text != nullptr)
        os << ' ' << text;
    return os;
}

std::string ToString(const char* text, IUsbLibrary& library, libusb_device* device,
                     const libusb_device_descriptor& desc, const DeviceInfo& info)
{
    std::ostringstream os;
    Log(os, library, device, desc, text) << ' ' << info;
    return os.str();
}

void PrintErrorCode(int code, const char* text, const UsbCommunication* communication)
{
    if (code >= 0)
        return;
    // A null `text` is replaced because streaming a null char pointer is undefined.
    ORU_LOG_ERROR(Logger::GetInstance(),
                  (communication != nullptr ? Communication::FormatCommunicationId(*communication) + " "
                                            : std::string())
                      << (text != nullptr ? text : "") << ' '
                      << Communication::CommunicationError::ToString(code) << '(' << code << ')');
}

void PrintErrorCode(int code, const std::string& text, const UsbCommunication* communication)
{
    PrintErrorCode(code, text.c_str(), communication);
}

std::string PointerText(const void* pointer)
{
    char buffer[32];
    // Going through printf keeps the text independent of a stream's flags; snprintf cuts rather
    // than overruns the buffer.
    std::snprintf(buffer, sizeof buffer, "%p", pointer);
    return buffer;
}

} // namespace Oru::DevireController::Usb
