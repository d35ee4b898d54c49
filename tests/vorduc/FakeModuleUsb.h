// An in-process stand-in behind the tool's libusb seam: one scripted module
// that records every request and answers from a queue or by itself (acks,
// Info, a flash of its own, the CRC with busy answers); with `bootLoader` set
// its boot loader answers the frames instead.
#pragma once

#include "support/SimulatedBootLoader.h"
#include "vorduc/Crc.h"
#include "vorduc/IUsbLibrary.h"

#include <libusb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Oru::Testing {

// Plays one module at the level of interrupt transfers. A write to endpoint 0x01 is recorded and
// then handed to the boot loader or to Answer, whose reports go to the back of _reads; a transfer
// on another endpoint takes the front of that queue. Reads queued by a test share the queue, so
// they come out in order with the generated answers. The lock guards the queues, the request log
// and the counters, and _arrived wakes a waiting read.
class FakeModuleUsb : public DevireController::Vorduc::IUsbLibrary
{
public:
    using Bytes = std::vector<uint8_t>;

    // One read: bytes delivered as a zero-padded 64-byte report, or a failure result.
    struct Read
    {
        // Anything but 0 is returned from the read as it is, and the bytes are then ignored.
        int result = 0;
        Bytes bytes;
        // Succeeds with 0 bytes transferred. Empty bytes alone would still arrive as a report of
        // 64 zeros.
        bool zeroLength = false;
    };

    // Sixteen sectors of 4096 bytes, filled with 0 and not with the 0xFF of an erased sector.
    FakeModuleUsb() : flash(16 * 4096, 0) {}

    // Each instance has its own address, which is how the bus tells its modules apart.
    libusb_device* Device() { return reinterpret_cast<libusb_device*>(&_device); }

    // The third byte counts the bytes after it, here the two bytes 0xAA and 0x55.
    static Bytes Ack(uint8_t command, uint8_t sub) { return {command, sub, 2, 0xAA, 0x55}; }
    // A state notification with the given counter.
    static Bytes Notification(uint8_t counter, uint8_t lever = 0, int8_t jog = 0, uint8_t brake = 0)
    {
        Bytes n(64, 0);
        n[0] = 0x81;
        // 61, the bytes left in a 64-byte report after the three header bytes.
        n[2] = 0x3D;
        n[3] = 12;
        n[36] = lever;
        // A negative jog travels as two's complement: -1 becomes 0xFF.
        n[37] = static_cast<uint8_t>(jog);
        n[38] = brake;
        n[39] = counter;
        return n;
    }

    // Goes behind reads already waiting, including answers the module made by itself.
    void Queue(Bytes bytes)
    {
        std::lock_guard<std::mutex> lock(_lock);
        _reads.push_back({0, std::move(bytes), false});
        _arrived.notify_all();
    }
    // Use a libusb error code; a 0 would be delivered as a report of zeros.
    void QueueResult(int result)
    {
        std::lock_guard<std::mutex> lock(_lock);
        _reads.push_back({result, {}, false});
        _arrived.notify_all();
    }
    void QueueZeroLength()
    {
        std::lock_guard<std::mutex> lock(_lock);
        _reads.push_back({0, {}, true});
    }
    // The next count writes return this result. They are not recorded, so Sent and SendCount do
    // not show them.
    void FailSends(int result, int count)
    {
        std::lock_guard<std::mutex> lock(_lock);
        for (int i = 0; i < count; ++i)
            _sendFailures.push_back(result);
    }
    // Wakes a waiting read so that it fails at once. Queued reads are kept and can be fetched
    // after SetGone(false).
    void SetGone(bool gone)
    {
        std::lock_guard<std::mutex> lock(_lock);
        _gone = gone;
        _arrived.notify_all();
    }
    std::vector<Bytes> Sent()
    {
        std::lock_guard<std::mutex> lock(_lock);
        return _sent;
    }
    void ClearSent()
    {
        std::lock_guard<std::mutex> lock(_lock);
        _sent.clear();
    }
    int SendCount()
    {
        std::lock_guard<std::mutex> lock(_lock);
        return static_cast<int>(_sent.size());
    }
    // Counts reads that time out as well, but not those started while the module is gone.
    int ReadCount()
    {
        std::lock_guard<std::mutex> lock(_lock);
        return _readCount;
    }
    int OpenHandles()
    {
        std::lock_guard<std::mutex> lock(_lock);
        return _opened - _closed;
    }

    // Configuration; set before the module is made.
    uint16_t vendor = 0x04D8;
    uint16_t product = 0xF04F;
    // Carries the same type number as infoType; a test that changes one usually has to change
    // both.
    std::string productString = "0x0003 TLE";
    std::string serial = "SN1";
    int openResult = 0;
    int claimResult = 0;
    uint8_t infoType = 3;
    // When off, requests are only recorded and the test queues the answers itself. It has no
    // effect while bootLoader is set.
    bool autoAnswer = true;
    // Busy answers given to each CRC request before the CRC.
    int busyCrcAnswers = 0;
    // Read time-outs wait at most this long (the module answers at once or not at all).
    int readWaitMs = 2;
    // Bytes from sector 0 on; writes and reads past its end are dropped and read as 0.
    Bytes flash;
    // Erases fill their sectors of `flash` with 0xFF and CRC answers carry each
    // sector's CRC-16/ARC; otherwise erases only acknowledge and every CRC is 0x1234.
    bool modelFlash = false;
    // Block reads of these sectors go unanswered.
    std::set<uint16_t> unreadableSectors;
    // Requests go to the boot loader; a jump to the application sets `jumped`.
    bool bootLoader = false;
    SimulatedBootLoader boot;
    bool jumped = false;
    // Runs after each recorded request, outside the stand-in's lock (a hot-plug callback's place).
    std::function<void()> afterSend;

    int Init(libusb_context**) override { return 0; }
    void Exit(libusb_context*) override {}
    int SetLogLevel(libusb_context*, int) override { return 0; }
    bool HasHotplugCapability() override { return false; }
    int RegisterHotplug(libusb_context*, int, int, int, int, int, HotplugCallback, void*, int*) override
    {
        return LIBUSB_ERROR_NOT_SUPPORTED;
    }
    void DeregisterHotplug(libusb_context*, int) override {}
    libusb_device* GetDevice(libusb_device_handle*) override { return Device(); }
    ssize_t GetDeviceList(libusb_context*, libusb_device*** list) override
    {
        *list = nullptr;
        return 0;
    }
    void FreeDeviceList(libusb_device**, int) override {}
    int GetDeviceDescriptor(libusb_device*, libusb_device_descriptor* descriptor) override
    {
        std::memset(descriptor, 0, sizeof *descriptor);
        descriptor->idVendor = vendor;
        descriptor->idProduct = product;
        // These indexes belong to GetStringDescriptorAscii, where 2 gives the product string and
        // any other index the serial.
        descriptor->iProduct = 2;
        descriptor->iSerialNumber = 3;
        return 0;
    }
    int Open(libusb_device*, libusb_device_handle** handle) override
    {
        // A failed open leaves the handle untouched and is not counted.
        if (openResult < 0)
            return openResult;
        std::lock_guard<std::mutex> lock(_lock);
        ++_opened;
        *handle = reinterpret_cast<libusb_device_handle*>(&_handle);
        return 0;
    }
    void Close(libusb_device_handle*) override
    {
        std::lock_guard<std::mutex> lock(_lock);
        ++_closed;
    }
    int GetStringDescriptorAscii(libusb_device_handle*, uint8_t index, unsigned char* data, int length) override
    {
        const std::string& text = index == 2 ? productString : serial;
        // Leaves room for the closing zero, which the returned length excludes: "0x0003 TLE" in a
        // buffer of 8 gives 7 characters.
        const int n = std::min<int>(length - 1, static_cast<int>(text.size()));
        std::memcpy(data, text.data(), n);
        data[n] = 0;
        return n;
    }
    int KernelDriverActive(libusb_device_handle*, int) override { return 0; }
    int DetachKernelDriver(libusb_device_handle*, int) override { return 0; }
    int ClaimInterface(libusb_device_handle*, int) override { return claimResult; }
    int ReleaseInterface(libusb_device_handle*, int) override { return 0; }

    int InterruptTransfer(libusb_device_handle*, unsigned char endpoint, unsigned char* data, int length,
                          int* transferred, unsigned int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(_lock);
        *transferred = 0;
        // Checked ahead of everything else, so a module that is gone neither records a request nor
        // uses up a queued failure.
        if (_gone)
            return LIBUSB_ERROR_NO_DEVICE;
        if (endpoint == 0x01) {
            if (!_sendFailures.empty()) {
                const int result = _sendFailures.front();
                _sendFailures.pop_front();
                return result;
            }
            // Copied because the buffer belongs to the caller, while the log outlives the call.
            Bytes request(data, data + length);
            _sent.push_back(request);
            if (bootLoader) {
                SimulatedBootLoader::Answer answer = boot.Receive(data, static_cast<std::size_t>(length));
                for (Bytes& report : answer.reports)
                    _reads.push_back({0, std::move(report), false});
                // Stays true once set, even if later requests bring no jump.
                jumped = jumped || answer.jump;
            } else if (autoAnswer) {
                Answer(request);
            }
            *transferred = length;
            _arrived.notify_all();
            if (afterSend) {
                // The hook may call Queue or Sent, which take this lock. The answers are already
                // queued by then, so anything the hook queues comes after them.
                lock.unlock();
                afterSend();
            }
            return 0;
        }
        ++_readCount;
        // With readWaitMs 2, a time-out of 100 waits 2 ms and one of 1 waits 1 ms. A 0, which
        // means no limit in libusb, also becomes readWaitMs so that a test cannot hang.
        const auto wait = std::chrono::milliseconds(timeoutMs == 0 ? readWaitMs : std::min<int>(timeoutMs, readWaitMs));
        // A zero wait answers from the queue alone: a timed wait would sleep for the timer slack.
        if (_reads.empty() && wait.count() > 0)
            _arrived.wait_for(lock, wait, [this] { return !_reads.empty() || _gone; });
        // The module may have gone during the wait, and that wins over reads still in the queue.
        if (_gone)
            return LIBUSB_ERROR_NO_DEVICE;
        if (_reads.empty())
            return LIBUSB_ERROR_TIMEOUT;
        Read read = std::move(_reads.front());
        _reads.pop_front();
        if (read.result != 0 || read.zeroLength)
            return read.result;
        // A five-byte ack arrives as 64 bytes with zeros behind it, and anything past 64 bytes is
        // cut off.
        Bytes report(64, 0);
        std::copy(read.bytes.begin(), read.bytes.begin() + std::min<std::size_t>(64, read.bytes.size()),
                  report.begin());
        // With a shorter buffer the rest of the report is lost, as it has already left the queue.
        const int n = std::min(length, 64);
        std::memcpy(data, report.data(), n);
        *transferred = n;
        return 0;
    }

private:
    // Runs with the lock held, so it pushes to _reads directly; Queue would lock again. The order
    // of the branches matters: unreadable sectors must be tested before the general block read.
    void Answer(const Bytes& r)
    {
        if (r.size() < 3)
            return;
        const uint8_t command = r[0];
        const uint8_t sub = r[1];
        if (command == 4 && sub == 0) {
            // Three header bytes and the 22 that info[2] announces.
            Bytes info(25, 0);
            info[0] = 4;
            info[2] = 22;
            info[3] = infoType;
            info[5] = 12;
            std::memcpy(&info[6], "SERIAL00001", 11);
            std::memcpy(&info[17], "HW001", 5);
            info[22] = 3;
            info[23] = 2;
            info[24] = 1;
            _reads.push_back({0, info, false});
        } else if (command == 5 && sub == 3 && unreadableSectors.count(static_cast<uint16_t>(r[3] | r[4] << 8))) {
            // No answer.
        } else if (command == 5 && sub == 3 && r.size() >= 8) {
            // Sector and offset both come low byte first: sector 2 with offset bytes 0x10 and 0x01
            // gives 8192 + 272 = 8464.
            const std::size_t at = (r[3] | r[4] << 8) * 4096u + (r[5] | r[6] << 8);
            Bytes answer{5, 3, r[7]};
            for (unsigned i = 0; i < r[7]; ++i)
                answer.push_back(at + i < flash.size() ? flash[at + i] : 0);
            _reads.push_back({0, answer, false});
        } else if (command == 5 && sub == 0 && r.size() >= 7) {
            const std::size_t at = (r[3] | r[4] << 8) * 4096u + (r[5] | r[6] << 8);
            // r[2] counts the four address bytes as well as the data, so 20 means 16 data bytes.
            // Adding 4 to i, instead of subtracting it from r[2], keeps a count below 4 from
            // wrapping round. A write replaces the old byte whether or not the sector was erased.
            for (unsigned i = 0; i + 4 < r[2] && 7 + i < r.size(); ++i)
                if (at + i < flash.size())
                    flash[at + i] = r[7 + i];
            _reads.push_back({0, Ack(5, 0), false});
        } else if (command == 5 && sub == 2 && r.size() >= 5) {
            for (int i = 0; i < busyCrcAnswers; ++i)
                _reads.push_back({0, Bytes{5, 2, 2, 0x01, 0}, false});
            // The busy answers are used up by this request: with 3 set, it gets three busy reports
            // and then the CRC, and the next request gets its CRC at once.
            busyCrcAnswers = 0;
            uint16_t crc = 0x1234;
            if (modelFlash) {
                const std::size_t at = (r[3] | r[4] << 8) * 4096u;
                // A sector that does not lie wholly inside the flash gets 0, such as sector 16 of
                // the default sixteen.
                crc = at + 4096 <= flash.size() ? crc_continouscalc(0, flash.data() + at, 4096) : 0;
            }
            // The CRC goes low byte first, so 0x1234 is sent as 0x34, 0x12.
            const Bytes answer{5, 2, 4, r[3], r[4], static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)};
            _reads.push_back({0, answer, false});
        } else if (command == 5 && sub == 1 && r.size() >= 6 && modelFlash) {
            // r[5] is the number of sectors: start 2 and count 3 fill bytes 8192 to 20479, cut off
            // at the end of the flash.
            const std::size_t at = (r[3] | r[4] << 8) * 4096u;
            for (std::size_t i = at; i < at + r[5] * 4096u && i < flash.size(); ++i)
                flash[i] = 0xFF;
            _reads.push_back({0, Ack(command, sub), false});
        } else if (command == 8 || command == 2) {
            // No answer: brake and raw OLED bytes.
        } else {
            // Also takes erases without modelFlash, and flash requests too short for their branch
            // above.
            _reads.push_back({0, Ack(command, sub), false});
        }
    }

    std::mutex _lock;
    std::condition_variable _arrived;
    std::deque<Read> _reads;
    std::deque<int> _sendFailures;
    std::vector<Bytes> _sent;
    bool _gone = false;
    int _opened = 0;
    int _closed = 0;
    int _readCount = 0;
    int _device = 0;
    // Every open gives out this same address, so open handles can only be told by counting opens
    // and closes.
    int _handle = 0;
};

} // namespace Oru::Testing
