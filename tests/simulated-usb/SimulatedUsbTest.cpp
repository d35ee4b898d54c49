// The libusb stand-in through libusb's own functions: enumeration, strings, transfers and their results, hot-plug events inside transfers, the scenario file and the control FIFO.
#include "support/SimulatedBootLoader.h"
#include "support/SimulatedUsb/LibUsbStandIn.h"
#include "support/TemporaryFolder.h"

#include <libusb.h>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using Oru::Testing::TemporaryFolder;
using Report = std::vector<uint8_t>;

namespace {

constexpr unsigned char Out = 0x01;
constexpr unsigned char In = 0x81;

struct Event
{
    libusb_device* device;
    libusb_hotplug_event event;
    bool insideTransfer;
};

// Set while this test's thread is inside libusb_interrupt_transfer.
thread_local bool insideTransfer = false;

int LIBUSB_CALL RecordEvent(libusb_context*, libusb_device* device, libusb_hotplug_event event, void* events)
{
    static_cast<std::vector<Event>*>(events)->push_back({device, event, insideTransfer});
    return 0;
}

class SimulatedUsbTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (libusb_device_handle* handle : _handles)
            libusb_close(handle);
        if (context != nullptr)
            libusb_exit(context);
        for (const char* name : {"ORU_SIMULATED_MODULES", "ORU_SIMULATED_SCENARIO", "ORU_SIMULATED_FIFO",
                                 "ORU_SIMULATED_RECORD"})
            unsetenv(name);
    }

    // A new panel of these modules (the legacy five when empty) with `scenario`, and an open context.
    void Start(const std::string& modules, const std::string& scenario = "")
    {
        if (!modules.empty())
            setenv("ORU_SIMULATED_MODULES", modules.c_str(), 1);
        if (!scenario.empty()) {
            std::ofstream(Path("scenario")) << scenario;
            setenv("ORU_SIMULATED_SCENARIO", Path("scenario").c_str(), 1);
        }
        setenv("ORU_SIMULATED_FIFO", Path("fifo").c_str(), 1);
        setenv("ORU_SIMULATED_RECORD", Path("record").c_str(), 1);
        Oru::Testing::RestartSimulatedUsb();
        ASSERT_EQ(LIBUSB_SUCCESS, libusb_init(&context));
    }

    std::string Path(const std::string& name) const { return (folder.Path() / name).string(); }

    std::vector<libusb_device*> Devices()
    {
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(context, &list);
        std::vector<libusb_device*> devices(list, list + (count > 0 ? count : 0));
        libusb_free_device_list(list, 1);
        return devices;
    }

    // The n-th device (from 0), opened and claimed.
    libusb_device_handle* Open(std::size_t index)
    {
        const std::vector<libusb_device*> devices = Devices();
        if (index >= devices.size())
            return nullptr;
        libusb_device_handle* handle = nullptr;
        if (libusb_open(devices[index], &handle) != 0)
            return nullptr;
        _handles.push_back(handle);
        EXPECT_EQ(0, libusb_claim_interface(handle, 0));
        return handle;
    }

    static int Write(libusb_device_handle* handle, Report report)
    {
        report.resize(64, 0);
        int transferred = 0;
        insideTransfer = true;
        const int result = libusb_interrupt_transfer(handle, Out, report.data(), 64, &transferred, 100);
        insideTransfer = false;
        return result;
    }

    // One IN report, or the failure code in `result`.
    static Report Read(libusb_device_handle* handle, int& result, unsigned int timeoutMs = 100)
    {
        Report report(64, 0);
        int transferred = 0;
        insideTransfer = true;
        result = libusb_interrupt_transfer(handle, In, report.data(), 64, &transferred, timeoutMs);
        insideTransfer = false;
        report.resize(static_cast<std::size_t>(transferred));
        return report;
    }

    std::string String(libusb_device_handle* handle, uint8_t index, int& result)
    {
        unsigned char text[64] = {};
        result = libusb_get_string_descriptor_ascii(handle, index, text, sizeof text);
        return result > 0 ? std::string(reinterpret_cast<char*>(text), static_cast<std::size_t>(result)) : "";
    }

    void Fifo(const std::string& lines)
    {
        const int fd = open(Path("fifo").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(static_cast<ssize_t>(lines.size()), write(fd, lines.data(), lines.size()));
        close(fd);
    }

    // Notifications on, acknowledged.
    void Notify(libusb_device_handle* handle)
    {
        ASSERT_EQ(0, Write(handle, {0x06, 0x03, 0x02, 0x32, 0x00}));
        int result = 0;
        const Report ack = Read(handle, result);
        ASSERT_EQ(0, result);
        EXPECT_EQ((Report{0x06, 0x03, 0x02, 0xAA, 0x55}), Report(ack.begin(), ack.begin() + 5));
    }

    // The next notification, waited for up to two seconds.
    Report Notification(libusb_device_handle* handle)
    {
        int result = 0;
        const Report report = Read(handle, result, 2000);
        EXPECT_EQ(0, result);
        return report;
    }

    TemporaryFolder folder{"simulated-usb"};
    libusb_context* context = nullptr;

private:
    std::vector<libusb_device_handle*> _handles;
};

} // namespace

// The legacy five by default; listed letters at the panel simulator's positions,
// each with the module's vendor and product, bus 1 and its own port.
TEST_F(SimulatedUsbTest, EnumeratesTheListedModulesWithTheirDescriptors)
{
    Start("E,B,C");
    const std::vector<libusb_device*> devices = Devices();
    ASSERT_EQ(3u, devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i) {
        libusb_device_descriptor descriptor{};
        ASSERT_EQ(0, libusb_get_device_descriptor(devices[i], &descriptor));
        EXPECT_EQ(0x04D8, descriptor.idVendor);
        EXPECT_EQ(0xF04F, descriptor.idProduct);
        EXPECT_EQ(1, libusb_get_bus_number(devices[i]));
        EXPECT_EQ(i + 1, libusb_get_port_number(devices[i]));
    }
    libusb_exit(context);
    context = nullptr;

    unsetenv("ORU_SIMULATED_MODULES");
    Start("");
    EXPECT_EQ(5u, Devices().size());
}

TEST_F(SimulatedUsbTest, StringsNameTypeAndPositionAndTheScenarioReplacesThem)
{
    Start("E,B", "serial 2 PANEL-7\nproduct 2 0x0002 BRE\n");
    int result = 0;
    libusb_device_handle* const first = Open(0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("Tessolan", String(first, 1, result));
    EXPECT_EQ("0x0005 TLI", String(first, 2, result));
    EXPECT_EQ("SIMULATED01", String(first, 3, result));
    String(first, 0, result);
    EXPECT_EQ(LIBUSB_ERROR_INVALID_PARAM, result);
    String(first, 9, result);
    EXPECT_EQ(LIBUSB_ERROR_PIPE, result);

    libusb_device_handle* const second = Open(1);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ("0x0002 BRE", String(second, 2, result));
    EXPECT_EQ("PANEL-7", String(second, 3, result));
}

// The information request gets the record of the module's type and position;
// other requests an acknowledgement; after an unplug every transfer fails with
// LIBUSB_ERROR_NO_DEVICE, and a read with nothing to send times out.
TEST_F(SimulatedUsbTest, TransfersAnswerTimeOutAndFailOnceUnplugged)
{
    Start("E,B");
    libusb_device_handle* const handle = Open(1);
    ASSERT_NE(nullptr, handle);
    ASSERT_EQ(0, Write(handle, {0x04, 0x00, 0x00}));
    int result = 0;
    const Report info = Read(handle, result);
    ASSERT_EQ(0, result);
    ASSERT_EQ(64u, info.size());
    EXPECT_EQ((Report{0x04, 0x00, 22, 2, 0, 10}), Report(info.begin(), info.begin() + 6));

    ASSERT_EQ(0, Write(handle, {0x00, 0x00, 0x0F}));
    const Report ack = Read(handle, result);
    EXPECT_EQ((Report{0x00, 0x00, 0x02, 0xAA, 0x55}), Report(ack.begin(), ack.begin() + 5));

    const auto start = std::chrono::steady_clock::now();
    Read(handle, result, 50);
    EXPECT_EQ(LIBUSB_ERROR_TIMEOUT, result);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

    Fifo("unplug 2\n");
    for (int i = 0; i < 200 && Write(handle, {0x04, 0x00, 0x00}) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(LIBUSB_ERROR_NO_DEVICE, Write(handle, {0x04, 0x00, 0x00}));
    Read(handle, result);
    EXPECT_EQ(LIBUSB_ERROR_NO_DEVICE, result);
}

// The devices present are announced inside the registration; an unplug and a
// plug reach the callback inside the next transfer, and none after deregistering.
TEST_F(SimulatedUsbTest, HotplugEventsArriveInsideTransfers)
{
    Start("E,B");
    std::vector<Event> events;
    libusb_hotplug_callback_handle registration = 0;
    ASSERT_EQ(0, libusb_hotplug_register_callback(
                     context, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
                     LIBUSB_HOTPLUG_ENUMERATE, 0x04D8, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                     &RecordEvent, &events, &registration));
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, events[1].event);
    libusb_device* const second = events[1].device;
    libusb_device_handle* const handle = Open(0);
    ASSERT_NE(nullptr, handle);

    Fifo("unplug 2\nplug 2\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(2u, events.size()) << "an event outside a transfer";
    Write(handle, {0x04, 0x00, 0x00});
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(second, events[2].device);
    EXPECT_EQ(LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, events[2].event);
    EXPECT_EQ(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, events[3].event);
    EXPECT_NE(second, events[3].device) << "a replugged module is a new device";
    EXPECT_TRUE(events[2].insideTransfer && events[3].insideTransfer);
    EXPECT_EQ(2u, Devices().size());

    libusb_hotplug_deregister_callback(context, registration);
    Fifo("unplug 1\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Write(handle, {0x04, 0x00, 0x00});
    EXPECT_EQ(4u, events.size());
}

// Lines written at once act in order: one notification each, keys in their
// slots (the second group for type E), dial steps signed, tickets counting up;
// the state comes again after each period without a change.
TEST_F(SimulatedUsbTest, FifoActionsArriveInOrder)
{
    Start("E,A,D,C");
    libusb_device_handle* const e = Open(0);
    libusb_device_handle* const a = Open(1);
    libusb_device_handle* const d = Open(2);
    libusb_device_handle* const c = Open(3);
    ASSERT_TRUE(e && a && d && c);
    for (libusb_device_handle* handle : {e, a, d, c})
        Notify(handle);

    Fifo("press 1 0\nrelease 1 0\npress 2 6\nturn 3 -3\nlever 4 200\n");
    Report first = Notification(e);
    ASSERT_EQ(64u, first.size());
    EXPECT_EQ((Report{0x81, 5, 61, 14}), Report(first.begin(), first.begin() + 4));
    EXPECT_EQ(0x02, first[4 + 8]);
    EXPECT_EQ(1, first[39]);
    const Report second = Notification(e);
    ASSERT_EQ(64u, second.size());
    EXPECT_EQ(0x04, second[4 + 8]);
    EXPECT_EQ(2, second[39]);
    const Report third = Notification(a);
    ASSERT_EQ(64u, third.size());
    EXPECT_EQ(0x02, third[4 + 9]) << "key 6 of a type A module: second group, slot 9";
    EXPECT_EQ(0x01, third[4 + 0]);
    const Report dial = Notification(d);
    ASSERT_EQ(64u, dial.size());
    EXPECT_EQ(static_cast<uint8_t>(-3), dial[37]);
    const Report lever = Notification(c);
    ASSERT_EQ(64u, lever.size());
    EXPECT_EQ(200, lever[36]);

    const auto start = std::chrono::steady_clock::now();
    const Report repeated = Notification(c);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    ASSERT_EQ(64u, repeated.size());
    EXPECT_EQ(200, repeated[36]);
    EXPECT_EQ(lever[39] + 1, repeated[39]);
}

// A malformed line gets one line on standard error naming where it is and what
// was expected; the lines after it still act.
TEST_F(SimulatedUsbTest, MalformedLinesAreReportedAndIgnored)
{
    testing::internal::CaptureStderr();
    Start("A", "flash 1\nat soon press 1 0\nwiggle 1\nat 50 press 1 99\nat 100 press 1 1\n");
    libusb_device_handle* const handle = Open(0);
    ASSERT_NE(nullptr, handle);
    Notify(handle);
    Fifo("press 9 1\nturn 1 x\npress 1 2\n");
    // The FIFO's press of key 2 and the scenario's of key 1, among the repeated states.
    bool first = false;
    bool second = false;
    for (int i = 0; i < 100 && !(first && second); ++i) {
        const Report report = Notification(handle);
        ASSERT_EQ(64u, report.size());
        first = first || report[4 + 1] == 0x02;
        second = second || report[4 + 2] == 0x02;
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(first && second);
    const std::string scenario = Path("scenario");
    const std::string fifo = Path("fifo");
    for (const std::string& expected :
         {scenario + ":1: expected \"flash <module> <text>\"", scenario + ":2: expected \"at <milliseconds> <action>\"",
          scenario + ":3: expected product, serial, flash, stuck, unreadable, busy, flashfault, program, bootsilent, "
                     "bootcrc, bootstray or at, not \"wiggle\"",
          scenario + ":4: expected a key number of module 1, not \"99\"",
          fifo + ":1: expected a module number (1 to 1), not \"9\"",
          fifo + ":2: expected dial steps (-128 to 127), not \"x\""})
        EXPECT_NE(std::string::npos, errors.find(expected)) << expected << " missing in:\n" << errors;
}

// The flash image is read at start and written back at libusb_exit; a stuck
// sector keeps its bytes through an erase and a write, both acknowledged.
TEST_F(SimulatedUsbTest, FlashImageIsKeptAndAStuckSectorKeepsItsBytes)
{
    const std::string image = Path("flash.bin");
    std::ofstream(image, std::ios::binary) << std::string(4096, '\x11') << std::string(4096, '\x22');
    Start("B", "flash 1 " + image + "\nstuck 1 1\n");
    libusb_device_handle* const handle = Open(0);
    ASSERT_NE(nullptr, handle);
    int result = 0;
    // Erase sectors 0 and 1, then write 4 bytes at sector 1 offset 0 and at sector 2 offset 0.
    ASSERT_EQ(0, Write(handle, {0x05, 0x01, 0x03, 0x00, 0x00, 0x02}));
    EXPECT_EQ(0x55, Read(handle, result)[4]);
    ASSERT_EQ(0, Write(handle, {0x05, 0x00, 0x08, 0x01, 0x00, 0x00, 0x00, 1, 2, 3, 4}));
    EXPECT_EQ(0x55, Read(handle, result)[4]);
    ASSERT_EQ(0, Write(handle, {0x05, 0x00, 0x08, 0x02, 0x00, 0x00, 0x00, 5, 6, 7, 8}));
    EXPECT_EQ(0x55, Read(handle, result)[4]);
    // Read 4 bytes of sector 1.
    ASSERT_EQ(0, Write(handle, {0x05, 0x03, 0x05, 0x01, 0x00, 0x00, 0x00, 4}));
    const Report read = Read(handle, result);
    EXPECT_EQ((Report{0x05, 0x03, 4, 0x22, 0x22, 0x22, 0x22}), Report(read.begin(), read.begin() + 7));

    libusb_exit(context);
    context = nullptr;
    std::ifstream saved(image, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    ASSERT_EQ(2u * 4096 + 4, bytes.size());
    EXPECT_EQ(std::string(4096, '\xFF'), bytes.substr(0, 4096));
    EXPECT_EQ(std::string(4096, '\x22'), bytes.substr(4096, 4096));
    EXPECT_EQ(std::string("\x05\x06\x07\x08"), bytes.substr(8192));
}

// A busy module answers a CRC request busy first, then with the CRC.
TEST_F(SimulatedUsbTest, BusyCrcAnswersComeBeforeTheCrc)
{
    Start("B", "busy 1 1\n");
    libusb_device_handle* const handle = Open(0);
    ASSERT_NE(nullptr, handle);
    int result = 0;
    ASSERT_EQ(0, Write(handle, {0x05, 0x02, 0x02, 0x03, 0x00}));
    const Report busy = Read(handle, result);
    EXPECT_EQ((Report{0x05, 0x02, 0x02, 0x01}), Report(busy.begin(), busy.begin() + 4));
    const Report crc = Read(handle, result);
    EXPECT_EQ(0x05, crc[0]);
    EXPECT_NE(0x02, crc[2]);
    ASSERT_EQ(0, Write(handle, {0x05, 0x02, 0x02, 0x03, 0x00}));
    EXPECT_NE(0x02, Read(handle, result)[2]);
}

// The brake action sets the notification's brake byte, after the dial step.
TEST_F(SimulatedUsbTest, BrakeByteFollowsTheDialStep)
{
    Start("D");
    libusb_device_handle* const handle = Open(0);
    ASSERT_NE(nullptr, handle);
    Notify(handle);
    Fifo("brake 1 1\n");
    const Report report = Notification(handle);
    ASSERT_EQ(64u, report.size());
    EXPECT_EQ(1, report[38]);
    EXPECT_EQ(0, report[37]);
}

// Catches a brake request the module never answers (the framework then drops every dial
// step): the notification after the acknowledgement carries the brake asked for.
TEST_F(SimulatedUsbTest, ABrakeRequestIsAnsweredByANotificationCarryingIt)
{
    Start("D");
    libusb_device_handle* const handle = Open(0);
    ASSERT_NE(nullptr, handle);
    Notify(handle);
    for (const uint8_t on : {1, 0}) {
        ASSERT_EQ(0, Write(handle, {0x08, on, 0x00}));
        int result = 0;
        const Report ack = Read(handle, result);
        ASSERT_EQ(0, result);
        EXPECT_EQ((Report{0x08, on, 0x02, 0xAA, 0x55}), Report(ack.begin(), ack.begin() + 5));
        const Report report = Notification(handle);
        ASSERT_EQ(64u, report.size());
        EXPECT_EQ(0x81, report[0]);
        EXPECT_EQ(on, report[38]) << "brake " << int(on);
    }
}

namespace {

using Oru::Testing::SimulatedBootLoader;

// A module in its boot loader, spoken to in frames.
class SimulatedBootLoaderTest : public SimulatedUsbTest
{
protected:
    // The frame in pieces of up to 64 bytes, unpadded, as the tool sends it.
    static int Send(libusb_device_handle* handle, const Report& body)
    {
        const Report frame = SimulatedBootLoader::Frame(body);
        for (std::size_t at = 0; at < frame.size(); at += 64) {
            Report piece(frame.begin() + static_cast<std::ptrdiff_t>(at),
                         frame.begin() + static_cast<std::ptrdiff_t>(std::min(frame.size(), at + 64)));
            int transferred = 0;
            const int result = libusb_interrupt_transfer(handle, Out, piece.data(), static_cast<int>(piece.size()),
                                                         &transferred, 100);
            if (result != 0)
                return result;
        }
        return 0;
    }

    // The body of the answer frame with its CRC checked; empty on a time-out or a bad frame.
    static Report Answer(libusb_device_handle* handle, bool* crcGood = nullptr, unsigned int timeoutMs = 100)
    {
        int result = 0;
        const Report report = Read(handle, result, timeoutMs);
        if (result != 0 || report.empty() || report[0] != SimulatedBootLoader::SOH)
            return {};
        Report body;
        bool escape = false;
        for (std::size_t i = 1; i < report.size(); ++i) {
            if (!escape && report[i] == SimulatedBootLoader::EOT)
                break;
            if (!escape && report[i] == SimulatedBootLoader::DLE) {
                escape = true;
                continue;
            }
            escape = false;
            body.push_back(report[i]);
        }
        if (body.size() < 2)
            return {};
        const std::size_t n = body.size() - 2;
        const bool good = SimulatedBootLoader::Crc(body.data(), n) == (body[n] | body[n + 1] << 8);
        if (crcGood != nullptr)
            *crcGood = good;
        body.resize(n);
        return body;
    }

    static Report Little(uint32_t value)
    {
        return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                static_cast<uint8_t>(value >> 24)};
    }

    static Report CrcRequest(uint32_t start, uint32_t length)
    {
        Report request{4};
        for (const Report& part : {Little(start), Little(length), Report{0, 0}})
            request.insert(request.end(), part.begin(), part.end());
        return request;
    }

    // The device whose product string is `product`, opened and claimed, waited for up to two seconds.
    libusb_device_handle* WaitFor(const std::string& product)
    {
        for (int i = 0; i < 200; ++i) {
            for (std::size_t index = 0; index < Devices().size(); ++index) {
                libusb_device_handle* const handle = Open(index);
                int result = 0;
                if (handle != nullptr && String(handle, 2, result) == product)
                    return handle;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }

    std::string Record()
    {
        std::ifstream file(Path("record"));
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
};

} // namespace

// Boot information with the record's major and minor; module requests go unanswered.
TEST_F(SimulatedBootLoaderTest, ABootProductStringStartsTheModuleInItsBootLoader)
{
    Start("C", "product 1 0x0003 boot TLE\n");
    libusb_device_handle* const handle = Open(0);
    ASSERT_NE(nullptr, handle);
    ASSERT_EQ(0, Write(handle, {0x06, 0x03, 0x02, 0xFF, 0xFF}));
    int result = 0;
    Read(handle, result, 50);
    EXPECT_EQ(LIBUSB_ERROR_TIMEOUT, result);

    ASSERT_EQ(0, Send(handle, {1}));
    EXPECT_EQ((Report{1, 1, 1}), Answer(handle));
    EXPECT_NE(std::string::npos, Record().find("out 1 01 10 01 21 10 10 04")) << Record();
}

// Erased, programmed from records behind an address record, and the CRC over the
// programmed bytes; the image is written back at the end.
TEST_F(SimulatedBootLoaderTest, ProgramsRecordsIntoItsImageAndAnswersItsCrc)
{
    const std::string image = Path("program.bin");
    Start("A", "product 1 0x0000 boot TLE\nprogram 1 " + image + "\n");
    libusb_device_handle* const handle = Open(0);
    ASSERT_NE(nullptr, handle);
    ASSERT_EQ(0, Send(handle, {2}));
    EXPECT_EQ((Report{2}), Answer(handle));

    // Extended linear address 0x9D00, then 80 bytes at 0x7800 in five records of 16.
    Report program{3, 2, 0, 0, 4, 0x9D, 0x00, 0x5F};
    Report data;
    for (int r = 0; r < 5; ++r) {
        Report record{16, 0x78, static_cast<uint8_t>(16 * r), 0};
        for (int i = 0; i < 16; ++i) {
            // Control bytes among the data, escaped on the way.
            record.push_back(static_cast<uint8_t>((16 * r + i) % 17));
            data.push_back(record.back());
        }
        record.push_back(0);
        program.insert(program.end(), record.begin(), record.end());
    }
    ASSERT_GT(SimulatedBootLoader::Frame(program).size(), 64u);
    ASSERT_EQ(0, Send(handle, program));
    EXPECT_EQ((Report{3}), Answer(handle));

    ASSERT_EQ(0, Send(handle, CrcRequest(0x9D007800, 80)));
    const uint16_t crc = SimulatedBootLoader::Crc(data.data(), data.size());
    EXPECT_EQ((Report{4, static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)}), Answer(handle));
    // A byte beyond the programmed ones reads erased.
    data.push_back(0xFF);
    const uint16_t longer = SimulatedBootLoader::Crc(data.data(), data.size());
    ASSERT_EQ(0, Send(handle, CrcRequest(0x9D007800, 81)));
    EXPECT_EQ((Report{4, static_cast<uint8_t>(longer & 0xFF), static_cast<uint8_t>(longer >> 8)}), Answer(handle));

    libusb_exit(context);
    context = nullptr;
    std::ifstream saved(image, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    ASSERT_EQ(0x7800u + 80, bytes.size());
    EXPECT_EQ(std::string(0x7800, '\xFF'), bytes.substr(0, 0x7800));
    EXPECT_EQ(std::string(data.begin(), data.end() - 1), bytes.substr(0x7800));
}

// The scenario's faults apply to the next requests in turn; a request with a wrong CRC is dropped.
TEST_F(SimulatedBootLoaderTest, FaultsSilenceWrongCrcAndStrayAnswers)
{
    Start("C", "product 1 0x0003 boot TLE\nbootsilent 1 1\n");
    libusb_device_handle* const handle = Open(0);
    ASSERT_NE(nullptr, handle);
    ASSERT_EQ(0, Send(handle, {1}));
    EXPECT_TRUE(Answer(handle, nullptr, 50).empty());
    ASSERT_EQ(0, Send(handle, {1}));
    EXPECT_EQ((Report{1, 1, 1}), Answer(handle));

    Report damaged = SimulatedBootLoader::Frame({2});
    damaged[2] ^= 0x01;
    int transferred = 0;
    ASSERT_EQ(0, libusb_interrupt_transfer(handle, Out, damaged.data(), static_cast<int>(damaged.size()),
                                           &transferred, 100));
    EXPECT_TRUE(Answer(handle, nullptr, 50).empty());
    libusb_exit(context);
    context = nullptr;

    Start("C", "product 1 0x0003 boot TLE\nbootcrc 1 1\n");
    libusb_device_handle* const again = Open(0);
    ASSERT_NE(nullptr, again);
    bool good = true;
    ASSERT_EQ(0, Send(again, {1}));
    EXPECT_EQ(1, Answer(again, &good).at(0));
    EXPECT_FALSE(good);
    ASSERT_EQ(0, Send(again, {1}));
    EXPECT_EQ((Report{1, 1, 1}), Answer(again, &good));
    EXPECT_TRUE(good);
}

TEST_F(SimulatedBootLoaderTest, AStrayAnswerNamesAnotherCommand)
{
    Start("C", "product 1 0x0003 boot TLE\nbootstray 1 1\n");
    libusb_device_handle* const handle = Open(0);
    ASSERT_NE(nullptr, handle);
    bool good = false;
    ASSERT_EQ(0, Send(handle, {1}));
    EXPECT_EQ((Report{2}), Answer(handle, &good));
    EXPECT_TRUE(good);
    ASSERT_EQ(0, Send(handle, {2}));
    EXPECT_EQ((Report{2}), Answer(handle));
}

// A reset leaves the application for the boot loader, a jump comes back: each time
// the device leaves the bus and a new one arrives with the product string of its state.
TEST_F(SimulatedBootLoaderTest, ResetAndJumpReenumerateTheModule)
{
    Start("C");
    libusb_device_handle* const application = Open(0);
    ASSERT_NE(nullptr, application);
    ASSERT_EQ(0, Write(application, {0x03, 0x01, 0x00}));
    int result = 0;
    const Report ack = Read(application, result);
    ASSERT_EQ(0, result);
    EXPECT_EQ((Report{0x03, 0x01, 0x02, 0xAA, 0x55}), Report(ack.begin(), ack.begin() + 5));

    libusb_device_handle* const boot = WaitFor("0x0003 boot TLI");
    ASSERT_NE(nullptr, boot);
    EXPECT_EQ(1u, Devices().size());
    EXPECT_EQ(LIBUSB_ERROR_NO_DEVICE, Write(application, {0x04, 0x00, 0x00}));
    ASSERT_EQ(0, Send(boot, {1}));
    EXPECT_EQ((Report{1, 1, 1}), Answer(boot));

    ASSERT_EQ(0, Send(boot, {5}));
    EXPECT_TRUE(Answer(boot, nullptr, 20).empty());
    libusb_device_handle* const back = WaitFor("0x0003 TLI");
    ASSERT_NE(nullptr, back);
    ASSERT_EQ(0, Write(back, {0x04, 0x00, 0x00}));
    EXPECT_EQ(0x04, Read(back, result)[0]);
    const std::string record = Record();
    const std::size_t first = record.find("unplug 1\nplug 1\n");
    ASSERT_NE(std::string::npos, first) << record;
    EXPECT_NE(std::string::npos, record.find("unplug 1\nplug 1\n", first + 1)) << record;
}

// A scripted flash fault meets the request of its kind and index only; a malformed line is reported.
TEST_F(SimulatedUsbTest, FlashFaultsMeetTheirRequest)
{
    testing::internal::CaptureStderr();
    Start("B", "flashfault 1 erase 1 badack\nflashfault 1 read 0 silence 2\nflashfault 1 wipe 0 badack\n");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, errors.find(":3: expected a request kind, an index, a fault and a count")) << errors;
    libusb_device_handle* const handle = Open(0);
    ASSERT_NE(nullptr, handle);
    int result = 0;
    const Report erase{0x05, 0x01, 0x03, 0x02, 0x00, 0x01};
    ASSERT_EQ(0, Write(handle, erase));
    EXPECT_EQ(0x55, Read(handle, result)[4]);
    ASSERT_EQ(0, Write(handle, erase));
    EXPECT_EQ(0x54, Read(handle, result)[4]);
    ASSERT_EQ(0, Write(handle, erase));
    EXPECT_EQ(0x55, Read(handle, result)[4]);

    const Report read{0x05, 0x03, 0x05, 0x02, 0x00, 0x00, 0x00, 4};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(0, Write(handle, read));
        Read(handle, result, 20);
        EXPECT_EQ(LIBUSB_ERROR_TIMEOUT, result);
    }
    ASSERT_EQ(0, Write(handle, read));
    const Report answer = Read(handle, result);
    ASSERT_EQ(0, result);
    EXPECT_EQ((Report{0x05, 0x03, 4, 0xFF}), Report(answer.begin(), answer.begin() + 4));
}
