// The libusb stand-in through libusb's own functions: enumeration, strings, transfers and their results, hot-plug events inside transfers, the scenario file and the control FIFO.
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
          scenario + ":3: expected product, serial, flash, stuck, busy or at, not \"wiggle\"",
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
