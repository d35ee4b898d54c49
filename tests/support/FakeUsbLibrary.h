// A USB library stand-in that scripts devices, their strings and failures, and delivers hot-plug events as libusb does.
#pragma once

#include "Oru/DevireController/Usb/IUsbLibrary.h"
#include "support/SimulatedModule.h"

#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Oru::Testing {

// Devices are scripted before or during a test:
// - AddDevice: present before Init, announced inside the hot-plug registration;
// - Plug / Unplug: in (or out of) the device list at once, the event delivered
//   inside the next interrupt transfer of any thread, as libusb's event
//   handling does; an unplugged device answers -4 from then on;
// - per device: descriptor, strings, failure codes, the kernel driver, the
//   module behind its endpoints, scripted IN and OUT transfers; a read that
//   finds nothing queued asks the module (ISimulatedModule::Poll) before the
//   device's silence applies.
// Every call is recorded ("open NAME", "claim NAME 0", ...); a use of a
// closed handle, or a transfer started inside an event that a transfer
// delivered (libusb cannot complete it), is recorded as a fault and fails.
// Any thread may use it.
class FakeUsbLibrary : public Oru::DevireController::Usb::IUsbLibrary
{
public:
    using Report = std::vector<uint8_t>;

    // The script of one device. It is taken by value when the device is added, so later changes to
    // the test's own copy have no effect.
    struct Device
    {
        std::string name = "device";
        libusb_device_descriptor descriptor = ModuleDescriptor(0x04D8, 0xF04F, 0);
        // String descriptors by index; a missing index fails with -9.
        std::map<uint8_t, std::string> strings;
        // A non-zero value is returned as it stands by GetDeviceDescriptor, which then leaves the
        // caller's descriptor unwritten.
        int descriptorResult = 0;
        int openResult = 0;
        // 0 no driver, 1 a driver bound, negative a failure.
        int kernelDriverActive = 0;
        // A non-zero value also leaves the driver bound, so a claim that follows is refused as
        // busy.
        int detachResult = 0;
        // Looked at before the bound driver, so a scripted failure hides the busy answer.
        int claimResult = 0;
        uint8_t bus = 1;
        uint8_t port = 1;
    };

    // What a read of endpoint 0x81 gets when nothing is queued.
    enum class Silence
    {
        // -7 at once (the time-out is recorded, not waited).
        TimeOut,
        // A zero-length packet after 1 ms.
        ZeroLength,
    };

    // One scripted transfer: a failure code, or success with these bytes
    // (IN) or this many bytes taken (OUT; -1 takes all).
    struct Transfer
    {
        // For a failure only the code counts: no bytes are copied, and a failed OUT transfer does
        // not reach the module.
        static Transfer Failure(int code) { return {code, {}, -1}; }
        static Transfer Bytes(Report bytes) { return {0, std::move(bytes), -1}; }
        // Scripts a short write that still succeeds: Taking(3) on a write of 8 bytes returns 0
        // with 3 transferred, and the module receives just those 3.
        static Transfer Taking(int transferred) { return {0, {}, transferred}; }

        int code = 0;
        Report bytes;
        int transferred = -1;
    };

    // One finished transfer, kept only while recording is on. `written` holds the bytes taken by a
    // successful OUT transfer; what an IN transfer read is not kept, only its length. Transfers on
    // a closed or unknown handle and nested ones show up as faults instead.
    struct TransferRecord
    {
        std::string device;
        unsigned char endpoint;
        int length;
        unsigned int timeoutMs;
        int result;
        int transferred;
        Report written;
        std::thread::id thread;
    };

    // The arguments of one successful RegisterHotplug. It is also the live filter for later events
    // and goes away when its context exits.
    struct Registration
    {
        libusb_context* context;
        int events;
        int flags;
        int vendorId;
        int productId;
        int deviceClass;
        HotplugCallback callback;
        void* userData;
    };

    // The three string indexes given here are the keys that Module() and Other() use in `strings`,
    // so the code under test finds the texts by way of the descriptor.
    static libusb_device_descriptor ModuleDescriptor(uint16_t vendorId, uint16_t productId, uint8_t deviceClass)
    {
        libusb_device_descriptor d{};
        d.bLength = LIBUSB_DT_DEVICE_SIZE;
        d.bDescriptorType = LIBUSB_DT_DEVICE;
        d.bcdUSB = 0x0200;
        d.bDeviceClass = deviceClass;
        d.bMaxPacketSize0 = 8;
        d.idVendor = vendorId;
        d.idProduct = productId;
        d.iManufacturer = 1;
        d.iProduct = 2;
        d.iSerialNumber = 3;
        d.bNumConfigurations = 1;
        return d;
    }

    // A module of vendor 0x04D8 with its product string; product id 0xF04F unless given.
    static Device Module(std::string name, std::string product, std::string serial = "",
                         uint16_t productId = 0xF04F)
    {
        Device device;
        device.name = std::move(name);
        device.descriptor = ModuleDescriptor(0x04D8, productId, 0);
        device.strings = {{1, "Tessolan"}, {2, std::move(product)}};
        // Without a serial, index 3 is left out rather than stored empty: the descriptor still
        // names it, but reading it fails with -9 instead of returning a text of length 0.
        if (!serial.empty())
            device.strings[3] = std::move(serial);
        return device;
    }

    // A device of another vendor, or a hub with class 9.
    static Device Other(std::string name, uint16_t vendorId, uint16_t productId, uint8_t deviceClass = 0)
    {
        Device device;
        device.name = std::move(name);
        device.descriptor = ModuleDescriptor(vendorId, productId, deviceClass);
        device.strings = {{1, "Other maker"}, {2, "Other product"}};
        return device;
    }

    ~FakeUsbLibrary() override = default;

    // --- The script ---

    libusb_device* AddDevice(Device device, std::shared_ptr<ISimulatedModule> module = nullptr)
    {
        // Queues no event. The device shows up in device lists, and in a later registration that
        // asks for enumeration; a registration already in place is not told.
        std::lock_guard<std::mutex> lock(_mutex);
        return Insert(std::move(device), std::move(module));
    }

    // The device is listed and its event queued under one lock, so no thread can see the one
    // without the other. The callback runs only once some thread starts an interrupt transfer.
    libusb_device* Plug(Device device, std::shared_ptr<ISimulatedModule> module = nullptr)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        libusb_device* const added = Insert(std::move(device), std::move(module));
        _pending.push_back({added, HotplugArrived});
        return added;
    }

    // Only marks the device. The entry stays, so the pointer remains valid for the queued event,
    // and a callback can still read the descriptor, bus and port of the device that left.
    void Unplug(libusb_device* device)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Find(device)->gone = true;
        _pending.push_back({device, HotplugLeft});
    }

    // IN transfers of that device, before the module's own answers.
    void QueueIn(libusb_device* device, Transfer transfer)
    {
        // Queued transfers are handed out first in, first out, one per read. The module is polled
        // only when the queue is empty, so a scripted failure comes before anything Poll would
        // send.
        std::lock_guard<std::mutex> lock(_mutex);
        Find(device)->in.push_back(std::move(transfer));
    }

    // OUT transfers of that device, in place of the normal full write.
    void QueueOut(libusb_device* device, Transfer transfer)
    {
        // Each entry serves one write; once the queue is empty, writes are taken whole again.
        std::lock_guard<std::mutex> lock(_mutex);
        Find(device)->out.push_back(std::move(transfer));
    }

    // Applies only to a read that finds the queue empty and gets nothing from the module's Poll
    // either.
    void SetSilence(libusb_device* device, Silence silence)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Find(device)->silence = silence;
    }

    // Any non-zero value makes Init fail with it, leaving no context behind.
    void SetInitResult(int result)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _initResult = result;
    }

    void SetHotplugCapability(bool capable)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _hotplug = capable;
    }

    // With a non-zero value RegisterHotplug keeps no registration and announces no device, though
    // the call itself is still listed.
    void SetRegisterResult(int result)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _registerResult = result;
    }

    // Off: transfers are neither recorded nor listed among the calls, so that
    // a long-running program's traffic does not pile up.
    void SetTransferRecording(bool on)
    {
        // Faults are still collected while this is off, and so are the other calls such as open
        // and claim.
        std::lock_guard<std::mutex> lock(_mutex);
        _recordTransfers = on;
    }

    // A string of a device, changed after it was added.
    void SetString(libusb_device* device, uint8_t index, std::string text)
    {
        // Also adds an index that was missing, which turns its -9 into a text. Handles already
        // open see the change, since strings are looked up at each request.
        std::lock_guard<std::mutex> lock(_mutex);
        Find(device)->script.strings[index] = std::move(text);
    }

    // --- What happened ---

    std::vector<std::string> Calls() const
    {
        // Returns a copy taken under the lock, so a test can walk through it while other threads
        // go on calling.
        std::lock_guard<std::mutex> lock(_mutex);
        return _calls;
    }

    // The calls naming one device, for sequence checks.
    std::vector<std::string> CallsOf(const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<std::string> calls;
        for (const std::string& call : _calls) {
            // The name is the word after the first blank and must end at a blank or at the end of
            // the text. For "claim cam 0" the blank is at 5 and the name "cam" ends at 9, where a
            // blank follows, so it matches; "claim cam2 0" has a '2' there and does not. Calls
            // without a blank, such as "init", belong to no device.
            const auto blank = call.find(' ');
            if (blank != std::string::npos && call.compare(blank + 1, name.size(), name) == 0 &&
                (call.size() == blank + 1 + name.size() || call[blank + 1 + name.size()] == ' '))
                calls.push_back(call);
        }
        return calls;
    }

    std::vector<TransferRecord> Transfers() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _transfers;
    }

    std::vector<Registration> Registrations() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _registrations;
    }

    // Uses of closed handles, unknown lists or contexts and transfers nested
    // in event callbacks; a correct caller leaves none.
    std::vector<std::string> Faults() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _faults;
    }

    // Closed handles stay in the list with `open` false, so they have to be left out of the count
    // by hand.
    int OpenHandles() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        int open = 0;
        for (const auto& handle : _handles)
            open += handle->open ? 1 : 0;
        return open;
    }

    // Counts lists not yet given back through FreeDeviceList; a caller that frees what it gets
    // brings this to 0.
    int OpenLists() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return static_cast<int>(_lists.size());
    }

    // Empty until SetLogLevel is called, which tells a level of 0 from one that was not set.
    std::optional<int> LogLevel() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _logLevel;
    }

    int LiveContexts() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return static_cast<int>(_contexts.size());
    }

    // Whether this thread is inside an interrupt transfer / the hot-plug registration now.
    static bool InsideTransfer() { return TransferDepth() > 0; }
    // Kept per thread: a callback sees true, while another thread asking at the same moment sees
    // false.
    static bool InsideRegistration() { return RegistrationDepth() > 0; }

    // --- IUsbLibrary ---

    int Init(libusb_context** context) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Listed before the result is decided, so failed attempts appear in Calls() too.
        _calls.push_back("init");
        if (_initResult != 0)
            return _initResult;
        // The integer only lends its address to the context. It is kept after Exit, so a later
        // Init cannot get the same address and a stale context is still told from a live one.
        _contextStore.push_back(std::make_unique<int>(0));
        *context = reinterpret_cast<libusb_context*>(_contextStore.back().get());
        _contexts.push_back(*context);
        return 0;
    }

    void Exit(libusb_context* context) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _calls.push_back("exit");
        // An unknown context removes nothing here and is not a fault.
        _contexts.erase(std::remove(_contexts.begin(), _contexts.end(), context), _contexts.end());
        // The callbacks of this context go with it, so events still pending are no longer
        // delivered to them.
        _registrations.erase(std::remove_if(_registrations.begin(), _registrations.end(),
                                            [context](const Registration& r) { return r.context == context; }),
                             _registrations.end());
    }

    int SetLogLevel(libusb_context*, int level) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _logLevel = level;
        return 0;
    }

    bool HasHotplugCapability() override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _hotplug;
    }

    int RegisterHotplug(libusb_context* context, int events, int flags, int vendorId, int productId,
                        int deviceClass, HotplugCallback callback, void* userData, int* handle) override
    {
        Registration registration{context, events, flags, vendorId, productId, deviceClass, callback, userData};
        // Collected under the lock and called after it is released, because a callback may open
        // the device or read its descriptor, which locks the same mutex.
        std::vector<libusb_device*> present;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _calls.push_back("register");
            if (_registerResult != 0)
                return _registerResult;
            // Stored before the present devices are announced, so a device plugged by another
            // thread in the meantime is reported through a pending event rather than missed.
            _registrations.push_back(registration);
            *handle = static_cast<int>(_registrations.size());
            // Without this flag the devices already present are not announced and the caller has
            // to list them itself.
            if ((flags & HotplugEnumerate) != 0) {
                for (const auto& device : _devices) {
                    if (!device->gone && Matches(registration, *device, HotplugArrived))
                        present.push_back(Pointer(device.get()));
                }
            }
        }
        // Marks the announcing callbacks for InsideRegistration(). TransferDepth is left alone, so
        // a transfer started from one of them is carried out normally.
        ++RegistrationDepth();
        for (libusb_device* device : present)
            callback(context, device, HotplugArrived, userData);
        --RegistrationDepth();
        return 0;
    }

    ssize_t GetDeviceList(libusb_context* context, libusb_device*** list) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _calls.push_back("list");
        // libusb would fall back to a default context that nobody created.
        if (std::find(_contexts.begin(), _contexts.end(), context) == _contexts.end()) {
            _faults.push_back("device list of a context that is not open");
            return LIBUSB_ERROR_INVALID_PARAM;
        }
        // Held on the heap so that the array handed out keeps its address when `_lists` grows or
        // the owner is moved into it.
        auto entries = std::make_unique<std::vector<libusb_device*>>();
        for (const auto& device : _devices) {
            if (!device->gone)
                entries->push_back(Pointer(device.get()));
        }
        // Taken before the closing null is added: two devices give an array of three entries and a
        // count of 2, as libusb does.
        const auto count = static_cast<ssize_t>(entries->size());
        entries->push_back(nullptr);
        *list = entries->data();
        _lists.push_back(std::move(entries));
        return count;
    }

    void FreeDeviceList(libusb_device** list, int) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A list is known by the address of its first entry, the pointer GetDeviceList handed out.
        // Freeing the same list twice therefore finds nothing the second time and becomes a fault.
        const auto it = std::find_if(_lists.begin(), _lists.end(), [list](const auto& l) { return l->data() == list; });
        if (it == _lists.end()) {
            _faults.push_back("free of an unknown device list");
            return;
        }
        _lists.erase(it);
    }

    int GetDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A pointer that this library did not hand out throws from Find rather than returning an
        // error code, here and in the other calls that take a device.
        const FakeDevice* const d = Find(device);
        if (d->script.descriptorResult != 0)
            return d->script.descriptorResult;
        *descriptor = d->script.descriptor;
        return 0;
    }

    uint8_t GetBusNumber(libusb_device* device) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return Find(device)->script.bus;
    }

    uint8_t GetPortNumber(libusb_device* device) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return Find(device)->script.port;
    }

    int Open(libusb_device* device, libusb_device_handle** handle) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        FakeDevice* const d = Find(device);
        // Listed before the checks, so failed opens can be counted. An unplugged device answers -4
        // even when openResult scripts another failure.
        _calls.push_back("open " + d->script.name);
        if (d->gone)
            return LIBUSB_ERROR_NO_DEVICE;
        if (d->script.openResult != 0)
            return d->script.openResult;
        // Each open makes a handle of its own with nothing claimed (-1), so one device can have
        // several open handles at once.
        _handles.push_back(std::make_unique<FakeHandle>(FakeHandle{d, true, -1}));
        *handle = reinterpret_cast<libusb_device_handle*>(_handles.back().get());
        return 0;
    }

    void Close(libusb_device_handle* handle) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        FakeHandle* const h = Use(handle, "close");
        if (h == nullptr)
            return;
        // Reached only by a handle that was open: a second close is a fault and not another
        // "close" entry. Closing works for an unplugged device as well.
        _calls.push_back("close " + h->device->script.name);
        // The handle is marked, not freed, so that a later use of it can be recognised and its
        // memory is still there to look at.
        h->open = false;
    }

    libusb_device* GetDevice(libusb_device_handle* handle) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        FakeHandle* const h = Use(handle, "get device");
        return h == nullptr ? nullptr : Pointer(h->device);
    }

    int GetStringDescriptorAscii(libusb_device_handle* handle, uint8_t index, unsigned char* data,
                                 int length) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        FakeHandle* const h = Use(handle, "string");
        if (h == nullptr)
            return LIBUSB_ERROR_NO_DEVICE;
        if (h->device->gone)
            return LIBUSB_ERROR_NO_DEVICE;
        // Index 0 holds the language table in USB and not a text, so it is refused before the
        // lookup.
        if (index == 0)
            return LIBUSB_ERROR_INVALID_PARAM;
        const auto it = h->device->script.strings.find(index);
        if (it == h->device->script.strings.end())
            return LIBUSB_ERROR_PIPE;
        // Leaves room for the closing zero: a text of 10 characters read into a buffer of 8 gives
        // 7 characters, the zero and a return value of 7. The count leaves out the zero.
        const int count = std::min(static_cast<int>(it->second.size()), length - 1);
        std::memcpy(data, it->second.data(), static_cast<std::size_t>(count));
        data[count] = 0;
        return count;
    }

    int KernelDriverActive(libusb_device_handle* handle, int interfaceNumber) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        FakeHandle* const h = Use(handle, "kernel driver active");
        if (h == nullptr || h->device->gone)
            return LIBUSB_ERROR_NO_DEVICE;
        _calls.push_back("driver? " + h->device->script.name + " " + std::to_string(interfaceNumber));
        // The scripted failure comes first; otherwise the answer follows the present state, which
        // detach and attach change, and not the value from the script.
        if (h->device->script.kernelDriverActive < 0)
            return h->device->script.kernelDriverActive;
        return h->device->driverBound ? 1 : 0;
    }

    int DetachKernelDriver(libusb_device_handle* handle, int interfaceNumber) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        FakeHandle* const h = Use(handle, "detach");
        if (h == nullptr || h->device->gone)
            return LIBUSB_ERROR_NO_DEVICE;
        _calls.push_back("detach " + h->device->script.name + " " + std::to_string(interfaceNumber));
        // A failure keeps `driverBound` as it was, so the device behaves as if its driver had not
        // let go.
        if (h->device->script.detachResult != 0)
            return h->device->script.detachResult;
        h->device->driverBound = false;
        return 0;
    }

    int AttachKernelDriver(libusb_device_handle* handle, int interfaceNumber) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        FakeHandle* const h = Use(handle, "attach");
        if (h == nullptr || h->device->gone)
            return LIBUSB_ERROR_NO_DEVICE;
        _calls.push_back("attach " + h->device->script.name + " " + std::to_string(interfaceNumber));
        // Puts the driver back on the device and not just on this handle: a later claim through
        // any handle is busy until the next detach.
        h->device->driverBound = true;
        return 0;
    }

    int ClaimInterface(libusb_device_handle* handle, int interfaceNumber) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        FakeHandle* const h = Use(handle, "claim");
        if (h == nullptr || h->device->gone)
            return LIBUSB_ERROR_NO_DEVICE;
        _calls.push_back("claim " + h->device->script.name + " " + std::to_string(interfaceNumber));
        if (h->device->script.claimResult != 0)
            return h->device->script.claimResult;
        // An interface held by a driver cannot be claimed, so callers must detach first; the order
        // in the calls should read driver?, detach, claim.
        if (h->device->driverBound)
            return LIBUSB_ERROR_BUSY;
        // Remembers the interface number on the handle. Transfers ask for 0 here, and
        // ReleaseInterface accepts only the number stored.
        h->claimed = interfaceNumber;
        return 0;
    }

    int ReleaseInterface(libusb_device_handle* handle, int interfaceNumber) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        FakeHandle* const h = Use(handle, "release");
        if (h == nullptr)
            return LIBUSB_ERROR_NO_DEVICE;
        // Listed even for an unplugged device, unlike claim or detach, so a test can see that the
        // caller tried to release on its way out.
        _calls.push_back("release " + h->device->script.name + " " + std::to_string(interfaceNumber));
        if (h->device->gone)
            return LIBUSB_ERROR_NO_DEVICE;
        // Releasing an interface that was not claimed, or releasing it twice, answers -5, since
        // the first release sets `claimed` back to -1.
        if (h->claimed != interfaceNumber)
            return LIBUSB_ERROR_NOT_FOUND;
        h->claimed = -1;
        return 0;
    }

    int InterruptTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                          int* transferred, unsigned int timeoutMs) override
    {
        // libusb refuses to handle events again inside its own event handling,
        // so a transfer started by a callback delivered there cannot complete.
        if (TransferDepth() > 0) {
            // Returns before anything is delivered or performed, so the nested attempt uses up no
            // scripted transfer and leaves no transfer record.
            std::lock_guard<std::mutex> lock(_mutex);
            _faults.push_back("transfer inside a hot-plug event of a transfer");
            *transferred = 0;
            return LIBUSB_ERROR_BUSY;
        }
        // libusb handles its pending events while the transfer waits.
        ++TransferDepth();
        // Comes before the handle is looked up, so a callback that closes the handle or unplugs
        // the device decides the outcome of this very transfer.
        DeliverPendingEvents();
        const int result = Perform(handle, endpoint, data, length, transferred, timeoutMs);
        --TransferDepth();
        return result;
    }

private:
    // A device as the library holds it: the script it was added with and the state that changes
    // during the test. Entries are not removed, so pointers to them stay valid as long as the
    // library.
    struct FakeDevice
    {
        Device script;
        // Null when nothing answers behind the endpoints; writes then succeed without a reply and
        // reads live from the queue alone.
        std::shared_ptr<ISimulatedModule> module;
        bool gone = false;
        // The present state, started from kernelDriverActive and then changed by detach and
        // attach.
        bool driverBound = false;
        Silence silence = Silence::TimeOut;
        std::deque<Transfer> in;
        std::deque<Transfer> out;
    };

    struct FakeHandle
    {
        // Not owned. It cannot dangle while the library lives, since devices are kept after they
        // are unplugged.
        FakeDevice* device;
        bool open;
        // The claimed interface number, or -1 for none; 0 cannot mean none, because it is the
        // interface the transfers use.
        int claimed;
    };

    struct Event
    {
        libusb_device* device;
        int event;
    };

    static int& TransferDepth()
    {
        // One counter per thread, shared by all libraries on it. A transfer on one thread
        // therefore does not make a transfer on another look nested.
        static thread_local int depth = 0;
        return depth;
    }

    static int& RegistrationDepth()
    {
        static thread_local int depth = 0;
        return depth;
    }

    // The address of the entry serves as the opaque libusb pointer. It must go back through Find
    // and not to libusb itself, which would read it as its own structure.
    static libusb_device* Pointer(FakeDevice* device) { return reinterpret_cast<libusb_device*>(device); }

    // Called with _mutex held.
    libusb_device* Insert(Device device, std::shared_ptr<ISimulatedModule> module)
    {
        auto fake = std::make_unique<FakeDevice>();
        // Read before the script is moved away below. Only 1 means bound: a negative value scripts
        // a failing query and leaves the interface free to claim.
        fake->driverBound = device.kernelDriverActive == 1;
        fake->script = std::move(device);
        fake->module = std::move(module);
        _devices.push_back(std::move(fake));
        return Pointer(_devices.back().get());
    }

    // Called with _mutex held; an unknown pointer is a test fault.
    FakeDevice* Find(libusb_device* device) const
    {
        // Compares addresses without following the pointer, so a foreign one is harmless to ask
        // about. Unplugged devices are found too; callers check `gone` where it matters.
        for (const auto& d : _devices) {
            if (Pointer(d.get()) == device)
                return d.get();
        }
        throw std::logic_error("not a device of this library");
    }

    // Called with _mutex held: the handle, or null (and a fault) once closed.
    FakeHandle* Use(libusb_device_handle* handle, const char* what)
    {
        // Handles stay in the list after they are closed, so no new handle can take an old address
        // and be confused with it.
        for (const auto& h : _handles) {
            if (reinterpret_cast<libusb_device_handle*>(h.get()) == handle) {
                if (!h->open) {
                    _faults.push_back(std::string(what) + " on a closed handle");
                    return nullptr;
                }
                return h.get();
            }
        }
        _faults.push_back(std::string(what) + " on an unknown handle");
        return nullptr;
    }

    static bool Matches(const Registration& r, const FakeDevice& device, int event)
    {
        const libusb_device_descriptor& d = device.script.descriptor;
        // The event must be in the registered mask, and each filter must be the wildcard or equal
        // the descriptor. A registration for vendor 0x04D8 with product and class open takes what
        // Module() makes and passes over a device of another vendor.
        return (r.events & event) != 0 && (r.vendorId == HotplugMatchAny || r.vendorId == d.idVendor) &&
               (r.productId == HotplugMatchAny || r.productId == d.idProduct) &&
               (r.deviceClass == HotplugMatchAny || r.deviceClass == d.bDeviceClass);
    }

    void DeliverPendingEvents()
    {
        // Gathered as copies under the lock and called without it: a callback may register again
        // or exit its context, which changes the list being walked.
        std::vector<std::pair<Registration, Event>> calls;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Events go out in the order they were queued, each to its registrations in turn: two
            // events and two matching registrations make four calls, the first event's two before
            // the second's.
            for (const Event& event : _pending) {
                for (const Registration& r : _registrations) {
                    if (Matches(r, *Find(event.device), event.event))
                        calls.push_back({r, event});
                }
            }
            // Emptied under the same lock that read it, so two threads starting transfers together
            // do not deliver an event twice. An event that matched no registration is dropped here
            // too.
            _pending.clear();
        }
        for (const auto& [r, event] : calls)
            r.callback(r.context, event.device, event.event, r.userData);
    }

    int Perform(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                 int* transferred, unsigned int timeoutMs)
    {
        *transferred = 0;
        // A unique_lock because it is let go around the module's code and the sleep; the state of
        // the device may have changed each time it is taken again.
        std::unique_lock<std::mutex> lock(_mutex);
        FakeHandle* const h = Use(handle, "transfer");
        if (h == nullptr)
            return LIBUSB_ERROR_NO_DEVICE;
        // Stays valid while the lock is released, since devices are held by pointer and not
        // removed.
        FakeDevice& device = *h->device;
        TransferRecord record{device.script.name, endpoint, length, timeoutMs, 0, 0, {}, std::this_thread::get_id()};

        // Linux's usbfs claims an interface that no driver holds on its first transfer.
        if (!device.gone && h->claimed != 0) {
            // Recorded but not fatal when no driver is bound: the handle then holds interface 0
            // and the transfer goes on, so later ones raise no further fault. With a driver bound
            // it stays unclaimed and fails below with an I/O error.
            _faults.push_back("transfer on an unclaimed interface");
            if (!device.driverBound)
                h->claimed = 0;
        }
        if (device.gone) {
            record.result = LIBUSB_ERROR_NO_DEVICE;
        } else if (h->claimed != 0) {
            record.result = LIBUSB_ERROR_IO;
        } else if (endpoint == 0x01) {
            // The default, code 0 with -1 transferred, is the normal full write when nothing is
            // queued.
            Transfer scripted;
            if (!device.out.empty()) {
                scripted = std::move(device.out.front());
                device.out.pop_front();
            }
            record.result = scripted.code;
            if (scripted.code == 0) {
                // Capped at the length asked for: with 8 bytes to write, Taking(20) reports 8 and
                // -1 reports 8 as well.
                record.transferred = scripted.transferred < 0 ? length : std::min(scripted.transferred, length);
                record.written.assign(data, data + record.transferred);
                if (device.module) {
                    const std::shared_ptr<ISimulatedModule> module = device.module;
                    const Report written = record.written;
                    // Released because the module may call back into the library, which would
                    // otherwise wait for this thread's own lock.
                    lock.unlock();
                    std::vector<Report> answers = module->Receive(written);
                    // The answers are appended behind whatever is queued by now, so scripted reads
                    // keep their place and the replies arrive in the module's order, one per read.
                    lock.lock();
                    for (Report& answer : answers)
                        device.in.push_back(Transfer::Bytes(std::move(answer)));
                }
            }
        } else if (endpoint == 0x81) {
            // Asked only with nothing queued, so a module cannot overtake answers it has already
            // given.
            if (device.in.empty() && device.module) {
                const std::shared_ptr<ISimulatedModule> module = device.module;
                lock.unlock();
                // The time-out is passed on so that the module can decide how long to wait; the
                // lock is free meanwhile, and other threads can plug, write or queue.
                std::optional<Report> sent = module->Poll(timeoutMs);
                lock.lock();
                // Put in the queue instead of being returned directly: another thread may have
                // queued something during the poll, and that has to be read first.
                if (sent)
                    device.in.push_back(Transfer::Bytes(std::move(*sent)));
            }
            if (device.gone) {
                // Unplugged while the module was asked.
                record.result = LIBUSB_ERROR_NO_DEVICE;
            } else if (!device.in.empty()) {
                // Taken out of the queue whether it succeeds or fails, so a scripted failure
                // strikes once and the next read goes on with the entry behind it.
                Transfer next = std::move(device.in.front());
                device.in.pop_front();
                record.result = next.code;
                if (next.code == 0) {
                    // A report longer than the buffer is cut and the rest is gone with it: 64
                    // bytes read with a length of 8 give the first 8. A failure leaves the buffer
                    // untouched.
                    record.transferred = std::min(static_cast<int>(next.bytes.size()), length);
                    std::memcpy(data, next.bytes.data(), static_cast<std::size_t>(record.transferred));
                }
            } else if (device.silence == Silence::TimeOut) {
                // Answers at once, whatever time-out was asked for, which keeps tests with silent
                // devices quick.
                record.result = LIBUSB_ERROR_TIMEOUT;
            } else {
                // The record still says 0 and 0 here, which is a successful read of no bytes. The
                // short sleep keeps a reading loop from spinning, and it is done unlocked so that
                // other threads get in.
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                lock.lock();
            }
        } else {
            // Only 0x01 and 0x81 exist on these devices.
            record.result = LIBUSB_ERROR_INVALID_PARAM;
        }
        *transferred = record.transferred;
        // Copied out first, because the record may be moved into the list below.
        const int result = record.result;
        if (_recordTransfers) {
            // Listed once the transfer is over, so calls made from hot-plug callbacks or by the
            // module during it stand before it.
            _calls.push_back(std::string(endpoint == 0x01 ? "out " : "in ") + device.script.name);
            _transfers.push_back(std::move(record));
        }
        return result;
    }

    // Guards everything below. Callbacks and the simulated module are called
    // without it, since they call back into the library.
    mutable std::mutex _mutex;
    // Holds pointers and not values, so that the addresses handed out stay the same as devices are
    // added. Unplugged ones remain.
    std::vector<std::unique_ptr<FakeDevice>> _devices;
    std::vector<std::unique_ptr<FakeHandle>> _handles;
    // Keeps the addresses of past contexts in use; `_contexts` holds just those still open.
    std::vector<std::unique_ptr<int>> _contextStore;
    std::vector<libusb_context*> _contexts;
    std::vector<std::unique_ptr<std::vector<libusb_device*>>> _lists;
    std::vector<Registration> _registrations;
    // Waits for the next transfer on any thread; without one, no plug or unplug event is
    // delivered.
    std::vector<Event> _pending;
    std::vector<std::string> _calls;
    std::vector<TransferRecord> _transfers;
    std::vector<std::string> _faults;
    std::optional<int> _logLevel;
    int _initResult = 0;
    int _registerResult = 0;
    bool _hotplug = true;
    bool _recordTransfers = true;
};

} // namespace Oru::Testing
