// One control module on USB: bring-up, packets, reader task and input events.
#pragma once

#include "vorduc/BootLoaderCommand.h"
#include "vorduc/Flash.h"
#include "vorduc/IUsbLibrary.h"
#include "vorduc/KeyState.h"
#include "vorduc/Led.h"
#include "vorduc/ModuleInfo.h"
#include "vorduc/ModuleMode.h"
#include "vorduc/ModuleState.h"
#include "vorduc/Oled.h"
#include "vorduc/OledRaw.h"
#include "vorduc/System.h"
#include "vorduc/UsbHandle.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace Oru::DevireController::Vorduc {

class BootLoader;

// Results are positive byte counts, 0, or negative libusb codes (-2 no handle
// or no data, -4 device gone, -7 time-out). Transfers run on the calling thread;
// the handle may be swapped by a hot-plug callback inside another thread's
// transfer, which keeps the handle it started with until it returns.
class Module
{
public:
    static constexpr uint16_t VendorId = 0x04D8;
    static constexpr uint16_t ProductId = 0xF04F;
    static constexpr unsigned char OutEndpoint = 0x01;
    static constexpr unsigned char InEndpoint = 0x81;
    static constexpr unsigned ReportSize = 64;
    static constexpr uint8_t Notification = 0x81;

    // Whether the retry loops sleep their pauses between tries; off for the benchmark.
    static std::atomic<bool> pauses;
    // The time-out of one reader pass, in milliseconds.
    static constexpr int ReaderTimeoutMs = 200;

    Module(std::shared_ptr<IUsbLibrary> usb, libusb_device& device, const std::atomic<bool>& stop, ModuleMode mode);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    void Initialize(libusb_device& device);
    bool SetInfo(const std::string& productString);
    bool SetInfo(std::vector<uint8_t> infoAnswer);
    int ReadInfo(std::vector<uint8_t>& reply);
    int ReadInfo();
    bool IsReady(ModuleMode mode) const;
    bool WaitReady(ModuleMode mode);
    bool Connect(UsbHandle&& handle, int timeout);
    void Disconnect();
    void OnDisconnected();
    void Wait();

    int SendData(const uint8_t* data, unsigned size, int attempts, bool moduleFrame);
    int ReadData(std::vector<uint8_t>& reply, int timeout, int attempts, bool moduleFrame);
    int ReadAck(int timeout);
    int ReadAndLogAck(std::vector<uint8_t>& reply, unsigned timeout, int attempts);
    int SendAndLogAck(const void* data, unsigned size, std::vector<uint8_t>& reply, unsigned retries,
                      unsigned pause);
    int MultipleSendAndLogAck(const void* data, unsigned size, std::vector<uint8_t>& reply, unsigned retries,
                              unsigned pause);
    int ReadPending();
    static void CheckBuffer(const uint8_t* data, unsigned size);

    std::ostream& LogId(std::ostream& os) const;
    std::ostream& LogId(std::ostream& os, const char* title) const;
    std::ostream& LogInfo(std::ostream& os) const;
    std::ostream& Log(std::ostream& os, const char* title, bool ack, const uint8_t* data, unsigned size) const;

    static int GetIconsCount(ModuleType type);
    static int GetKeysCount(ModuleType type);
    static int GetIconIndexForKey(ModuleType type, int key);

    // Reader task and notifications.
    void StartReader(uint16_t interval);
    void ProcessThread();
    // Compares the notification with the last one under `_notificationLock` and
    // calls the event callbacks for what changed after releasing it, in order:
    // a notification that arrives while another thread (or a callback) is calling
    // them has its events called by that thread, after the ones before it.
    void OnKeyNotification(std::vector<uint8_t> notification);
    // Queue the events of a change; called with `_notificationLock` held.
    int CheckState(const std::vector<uint8_t>& notification, int index);
    int CheckJog(const std::vector<uint8_t>& notification);
    // Calls the callbacks of one button change; no lock held.
    void OnButtonChanged(int index, uint8_t value, uint8_t previous);
    void OnAnyButtonChanged() {}
    void OnNotificationsStarted() {}

    // Firmware operations through the boot loader, on the calling thread.
    // The application region of the firmware, whose CRC gives its version.
    static constexpr unsigned ApplicationStart = 0x9D007800;
    static constexpr unsigned ApplicationLength = 80692;
    bool TransmitBootLoader(BootLoader& exchange);
    bool SendBootLoader(BootLoaderCommand command, uint16_t count);
    bool EraseFirmware();
    bool ProgramFirmware(bool erase, const std::string& file, bool verify);
    bool VerifyFirmware();
    bool VerifyFirmware(const std::string& file);
    bool VerifyFirmwareCrc(unsigned start, unsigned length, uint16_t crc);
    bool WaitBootLoader();
    void StopBootloader();

    ModuleState GetState() const { return _state; }
    ModuleType GetType() const { return _info.GetType(); }
    const ModuleInfo& GetInfo() const { return _info; }
    bool IsDisconnected() const { return _disconnected.load(); }
    bool HasHandle() const;
    // True when the module's open handle belongs to the device.
    bool HoldsDevice(const libusb_device* device) const;

    std::function<void(Module&, int, uint8_t)> _onChange;
    std::function<void(Module&, uint8_t)> _onLever;
    std::function<void(Module&, int8_t, uint8_t)> _onJog;
    std::function<void(Module&, int, KeyState)> _onButtonPressed;

private:
    // One exchange's copy of the shared handle, kept across its send and reads and taken
    // again only when the handle has been swapped since.
    struct HeldHandle
    {
        std::shared_ptr<UsbHandle> handle;
        uint64_t swaps = 0;
        bool taken = false;
    };

    std::shared_ptr<UsbHandle> TakeHandle() const;
    const std::shared_ptr<UsbHandle>& Hold(HeldHandle& held) const;
    void SetHandle(std::shared_ptr<UsbHandle> handle);
    int SendData(HeldHandle& held, const uint8_t* data, unsigned size, int attempts, bool moduleFrame);
    int ReadData(HeldHandle& held, std::vector<uint8_t>& reply, int timeout, int attempts, bool moduleFrame);
    int Transfer(unsigned char endpoint, uint8_t* data, int length, int* transferred, unsigned timeoutMs);
    bool Ended(int result) const;
    void FailureReport(const void* request, unsigned size, unsigned tries, int result) const;
    // With `verbose`, the request as a whole report; the time it left, for the answer's trace.
    long long RequestTrace(const void* data, unsigned size) const;
    void SendFailureTrace(int result, unsigned attempt) const;
    void SuccessTrace(const std::vector<uint8_t>& reply, long long start) const;
    void ResetIntoBootLoader();
    // The firmware checks' report of a device CRC against the expected one.
    void OnFirmwareCrc(uint16_t device, uint16_t expected) const;
    void Pause(unsigned microseconds) const;
    ModulePosition GetPosition() const;

    std::shared_ptr<IUsbLibrary> _usb;
    mutable std::mutex _handleLock;
    std::shared_ptr<UsbHandle> _handle;
    // Counts the swaps of `_handle`; changed under `_handleLock`.
    std::atomic<uint64_t> _handleSwaps{0};
    const std::atomic<bool>& _stop;
    std::atomic<bool> _disconnected{false};
    ModuleMode _mode;
    std::atomic<ModuleState> _state{ModuleState::Unknown};
    ModuleInfo _info{};

public:
    System _system;
    Oled _oled;
    Led _led;

private:
    std::future<void> _reader;
    // One change for the event callbacks: a button (index and values) or a jog turn.
    struct InputEvent
    {
        bool jog = false;
        int index = 0;
        uint8_t value = 0;
        uint8_t previous = 0;
        int8_t steps = 0;
    };

    void DispatchEvents();

    // Guards the notification state and the events not yet handed to the callbacks:
    // notifications arrive on the reader and on senders. No callback runs under it.
    mutable std::mutex _notificationLock;
    std::vector<uint8_t> _lastState;
    uint8_t _counter = 0;
    std::deque<InputEvent> _events;
    // A thread is calling the callbacks with the queued events.
    bool _dispatching = false;
    uint16_t _interval = 0;
};

} // namespace Oru::DevireController::Vorduc
