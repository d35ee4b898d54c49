// Finding, opening and identifying modules on USB, and reporting their arrival and removal.
#include "Oru/DevireController/Usb/UsbBus.h"

#include "Oru/DevireController/ILogger.h"
#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Tessolan/ModuleInformationTessolan.h"
#include "Oru/DevireController/Usb/DeviceInfo.h"
#include "Oru/DevireController/Usb/UsbCommunication.h"
#include "Oru/DevireController/Usb/UsbDiagnostics.h"
#include "Oru/DevireController/Usb/UsbHandle.h"
#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <libusb.h>

#include <exception>
#include <sstream>
#include <utility>

namespace Oru::DevireController {

namespace Communication {

// Turns the USB devices that libusb reports into module connections. Initialize creates the
// context and then registers for hot-plug events or, without that capability, announces the
// present devices in one pass. Both ways lead to Open, which filters by descriptor, reads the
// strings, claims the interface and hands the connection with the module information to the
// arrival function. A removal passes just the device pointer on. The functions must be set before
// Initialize, because present devices are announced from inside it and one that finds no arrival
// function is not handed over.
std::unique_ptr<IBus> IBus::CreateUsb(uint16_t vendorId, uint16_t productId)
{
    return CreateUsb(vendorId, productId, Usb::IUsbLibrary::Create());
}

std::unique_ptr<IBus> IBus::CreateUsb(uint16_t vendorId, uint16_t productId,
                                      std::shared_ptr<Usb::IUsbLibrary> library)
{
    return std::make_unique<Usb::UsbBus>(vendorId, productId, std::move(library));
}

} // namespace Communication

namespace Usb {

namespace {

using Level = oru::logging::ILogger::Level;

// libusb reports errors only.
constexpr int LibUsbLogLevelError = LIBUSB_LOG_LEVEL_ERROR;
// The interface that Open frees from a kernel driver and claims; transfers on its endpoints need
// that claim.
constexpr int ModuleInterface = 0;

// The logger when it admits `level`, else null.
Oru::Wy::Core::ILogger* Admitting(Level level)
{
    Oru::Wy::Core::ILogger* const logger = Logger::GetInstance();
    return Admits(logger, static_cast<int>(level)) ? logger : nullptr;
}

// The device line of `device` with `text`, when the logger admits `level`.
void LogDevice(Level level, IUsbLibrary& library, libusb_device* device, const libusb_device_descriptor& desc,
               const char* text)
{
    if (Oru::Wy::Core::ILogger* const logger = Admitting(level)) {
        std::ostringstream line;
        Log(line, library, device, desc, text);
        logger->Log(level, line.str(), __FILE__, __LINE__);
    }
}

// Translates the bus's wildcard into libusb's: 0xFFFF becomes HotplugMatchAny, while a real id
// such as 0x04D8 passes through as 1240.
int ToFilter(uint16_t id)
{
    return id == UsbBus::AnyId ? IUsbLibrary::HotplugMatchAny : static_cast<int>(id);
}

} // namespace

UsbBus::UsbBus(uint16_t vendorId, uint16_t productId, std::shared_ptr<IUsbLibrary> library)
    : _vendorFilter(vendorId), _productFilter(productId), _library(std::move(library))
{
}

UsbBus::~UsbBus()
{
    // Comes before the functions are dropped: it nulls the context, so OnHotplugEvent turns later
    // events away.
    Finalize();
    Oru::Wy::Core::MutexLock lock(_callbackMutex);
    _removal = nullptr;
    _arrival = nullptr;
}

void UsbBus::SetCallback(ArrivalFunction arrival, RemovalFunction removal)
{
    Oru::Wy::Core::MutexLock lock(_callbackMutex);
    _arrival = std::move(arrival);
    _removal = std::move(removal);
}

int UsbBus::Initialize()
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    // A second call keeps the existing context and registration and reports success.
    if (_context.load() != nullptr)
        return 0;

    libusb_context* context = nullptr;
    const int result = _library->Init(&context);
    PrintErrorCode(result, "Initialize");
    if (context == nullptr)
        return result;
    // Stored before the registration, because OnHotplugEvent drops events whose context differs
    // from the stored one. Set later, it would lose the devices announced from inside the call.
    // Enumerate reads it as well.
    _context.store(context);

    _library->SetLogLevel(context, LibUsbLogLevelError);

    // Without hot-plug support this single pass is all that Initialize announces; a device plugged
    // in later shows up only when Enumerate is called with true again.
    if (!_library->HasHotplugCapability()) {
        Enumerate(true);
        return 0;
    }

    // With the enumerate flag libusb announces the devices already present
    // from inside this call, on this thread and under the bus mutex.
    const int registered = _library->RegisterHotplug(
        context, IUsbLibrary::HotplugArrived | IUsbLibrary::HotplugLeft, IUsbLibrary::HotplugEnumerate,
        ToFilter(_vendorFilter), ToFilter(_productFilter), IUsbLibrary::HotplugMatchAny, &UsbBus::OnHotplugEvent,
        this, &_hotplugHandle);
    PrintErrorCode(registered, "Initialize HotplugCallback");
    return registered;
}

void UsbBus::Enumerate(bool announce)
{
    // libusb would take a null context for its default one, which this bus never created.
    libusb_context* const context = _context.load();
    if (context == nullptr)
        return;
    libusb_device** list = nullptr;
    // A negative count is an error code: the loop then does not run, and a list that is still null
    // is not freed.
    const ssize_t count = _library->GetDeviceList(context, &list);
    for (ssize_t i = 0; i < count; ++i) {
        try {
            Open(list[i], announce);
        } catch (...) {
            // One device that cannot be opened or identified must not hide the others.
            LogCurrentException(__FILE__, __LINE__);
        }
    }
    // The 1 makes libusb give up the list's reference to each device. A device opened meanwhile
    // stays valid, because its open handle holds a reference of its own.
    if (list != nullptr)
        _library->FreeDeviceList(list, 1);
}

void UsbBus::Finalize()
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    // The exchange lets only one call see the context, so a repeated Finalize does nothing. The
    // null is in place before libusb ends. libusb expects device handles to be closed before this
    // point.
    if (libusb_context* const context = _context.exchange(nullptr))
        _library->Exit(context);
}

int UsbBus::OnHotplugEvent(libusb_context* context, libusb_device* device, int event, void* userData)
{
    auto* const bus = static_cast<UsbBus*>(userData);
    // Drops events of a context that Finalize has already given up. The result is 0 here too,
    // since 1 would end the registration.
    if (bus == nullptr || context != bus->_context.load())
        return 0;
    bus->HandleHotplugEvent(device, event);
    return 0;
}

void UsbBus::HandleHotplugEvent(libusb_device* device, int event)
{
    // Nothing may leave through libusb.
    try {
        const bool arrival = event == IUsbLibrary::HotplugArrived;
        // The descriptor is read for the trace line alone; if that fails, the line carries just
        // the device pointer and the event is handled all the same.
        if (Oru::Wy::Core::ILogger* const logger = Admitting(Level::Trace)) {
            std::ostringstream text;
            text << "Usb" << (arrival ? "Arrival" : "Removal") << '(' << PointerText(device);
            libusb_device_descriptor desc{};
            if (_library->GetDeviceDescriptor(device, &desc) == 0) {
                text << ' ';
                LogInfo(text, desc);
            }
            text << ')';
            logger->Log(Level::Trace, text.str(), __FILE__, __LINE__);
        }
        if (arrival) {
            Open(device, true);
        } else if (event == IUsbLibrary::HotplugLeft) {
            RemovalFunction removal;
            {
                // Copied under the lock and called outside it, so the function may itself call
                // SetCallback, and a replacement on another thread cannot destroy it while it
                // runs.
                Oru::Wy::Core::MutexLock lock(_callbackMutex);
                removal = _removal;
            }
            if (removal)
                removal(device);
        }
    } catch (...) {
        LogCurrentException(__FILE__, __LINE__);
    }
}

// Filters on the descriptor first, so that unwanted devices are never opened. An announced device
// is then claimed and handed over, while a refresh stops after its log line.
void UsbBus::Open(libusb_device* device, bool announce)
{
    libusb_device_descriptor desc{};
    const int described = _library->GetDeviceDescriptor(device, &desc);
    if (described < 0) {
        const std::string text = "get descriptor device " + PointerText(device);
        PrintErrorCode(described, text);
        throw DevireControllerException(ORU_SOURCE_INFO, "Cannot " + text);
    }

    // Hubs are passed over whatever their ids, so even two AnyId filters do not lead to one being
    // opened.
    if (desc.bDeviceClass == LIBUSB_CLASS_HUB) {
        LogDevice(Level::Debug, *_library, device, desc, nullptr);
        return;
    }

    // Needed for Enumerate, which passes in whatever libusb lists, whereas hot-plug events arrive
    // already filtered. A vendor filter of 0x04D8 with product AnyId lets any product of that
    // vendor through.
    if (_vendorFilter != AnyId && _vendorFilter != desc.idVendor)
        return;
    if (_productFilter != AnyId && _productFilter != desc.idProduct)
        return;

    // The descriptor needs no open: a device of another vendor is never opened.
    if (desc.idVendor != ModuleVendorId) {
        LogDevice(Level::Debug, *_library, device, desc, "unrecognized device");
        return;
    }

    libusb_device_handle* opened = nullptr;
    if (_library->Open(device, &opened) != 0 || opened == nullptr) {
        LogDevice(Level::Warning, *_library, device, desc, "Cannot open device");
        return;
    }

    // No path below closes `opened` directly; that is left to this object, which moves into the
    // connection at the end.
    UsbHandle handle(_library, opened);
    DeviceInfo info;
    info.manufacturer = GetValue(handle, desc.iManufacturer);
    info.product = GetValue(handle, desc.iProduct);
    info.serialNumber = GetValue(handle, desc.iSerialNumber);

    ORU_LOG_DEBUG(Logger::GetInstance(),
                  ToString(announce ? "Opening" : "Refresh", *_library, device, desc, info) << "->"
                                                                                          << PointerText(opened));
    // A refresh must not go on to the claim: the module may already be in use through an earlier
    // connection.
    if (!announce)
        return;

    // The query gives 1 when a kernel driver holds the interface, 0 when none does and a negative
    // code on failure.
    int code = _library->KernelDriverActive(opened, ModuleInterface);
    if (code == 1) {
        // A failed detach is not final: `code` is still 1, so the claim is tried and its result
        // decides.
        if (_library->DetachKernelDriver(opened, ModuleInterface) == 0)
            handle.SetDetached(true);
    }
    // A negative query result skips the claim and goes straight to the exception. Otherwise `code`
    // now carries the claim's result, and the handle notes the interface only when that is 0.
    if (code >= 0) {
        code = _library->ClaimInterface(opened, ModuleInterface);
        if (code == 0)
            handle.SetInterface(ModuleInterface);
    }
    if (code < 0) {
        const std::string text = ToString("claim interface device", *_library, device, desc, info);
        PrintErrorCode(code, text);
        throw DevireControllerException(ORU_SOURCE_INFO, "Cannot " + text);
    }

    std::shared_ptr<Tessolan::ModuleInformationTessolan> information =
        std::make_shared<Tessolan::ModuleInformationTessolan>(desc.idVendor, desc.idProduct);
    // An unparsable product string costs only a warning; the module is still announced with its
    // vendor and product ids, and the arrival function decides.
    if (!information->TryParse(info.product))
        ORU_LOG_WARNING(Logger::GetInstance(), ToString("unrecognized module", *_library, device, desc, info));
    if (!info.serialNumber.empty())
        information->SetSerial(info.serialNumber.c_str(), static_cast<int>(info.serialNumber.size()));

    ArrivalFunction arrival;
    {
        Oru::Wy::Core::MutexLock lock(_callbackMutex);
        arrival = _arrival;
    }
    if (!arrival)
        return;

    const std::string shortName = information->GetShortName();
    ORU_LOG_TRACE(Logger::GetInstance(), PointerText(device) << ' ' << PointerText(opened) << " UsbOpen "
                                                             << shortName << ' ' << info.product);

    // The open device now belongs to the connection. `handle` must not be used after the move, and
    // `opened` serves only as a printed address from here on.
    std::unique_ptr<Communication::ICommunication> communication =
        std::make_unique<UsbCommunication>(std::move(handle), shortName);
    const std::shared_ptr<ModuleInformation> record = information;
    // Runs without the callback mutex, but with the bus mutex held when Initialize is announcing,
    // so the function must not call Initialize or Finalize.
    const bool accepted = arrival(std::move(communication), record);
    // Not kept by the arrival function: closing it releases the device at once.
    communication.reset();

    if (!accepted) {
        ORU_LOG_WARNING(Logger::GetInstance(), PointerText(device) << ' ' << PointerText(opened)
                                                                   << " rejected device " << info.product << ')');
    }
}

// Works only inside a catch block, since std::current_exception gives null elsewhere.
void UsbBus::LogCurrentException(const char* file, unsigned line)
{
    if (Oru::Wy::Core::ILogger* const logger = Logger::GetInstance())
        Oru::Wy::Core::ExceptionLogger::LogStack(*logger, std::current_exception(), file, line);
}

} // namespace Usb

} // namespace Oru::DevireController
