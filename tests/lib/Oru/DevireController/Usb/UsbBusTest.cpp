// The USB bus over the scripted library: which devices are opened and announced, on which thread, and what is logged.
#include "Oru/DevireController/Usb/UsbBus.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Communication/PacketToStream.h"
#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/ModuleTaskQueue.h"
#include "Oru/DevireController/Tessolan/CommunicationProtocolTessolan.h"
#include "Oru/DevireController/Usb/UsbDiagnostics.h"

#include "support/Borrowed.h"
#include "support/FakeUsbLibrary.h"
#include "support/HexBytes.h"
#include "support/RecordingLogger.h"
#include "support/SimulatedModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Usb;
using Oru::DevireController::Communication::CommunicationError;
using Oru::DevireController::Communication::IBus;
using Oru::DevireController::Communication::ICommunication;
using Oru::Testing::AcknowledgingModule;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::HexBytes;
using Oru::Testing::RecordingLogger;
using Level = oru::logging::ILogger::Level;

namespace {

using Report = std::vector<uint8_t>;

// One call of the arrival function, captured while it runs. The thread and the two inside flags
// are true only at that moment, so they cannot be worked out afterwards. Registration is where
// present devices arrive during Initialize, a transfer is where later ones arrive, and both flags
// are false when the bus enumerates by itself.
struct Arrival
{
    std::string name;
    std::shared_ptr<ModuleInformation> information;
    std::thread::id thread;
    bool insideRegistration;
    bool insideTransfer;
    // Kept as a plain value to compare with the handle printed in the log. The connection may
    // already be closed when a test reads it, so it must not be dereferenced.
    void* handle;
};

// One call of the removal function. The device pointer is compared with the one the fake library
// returned when the device was plugged in.
struct Removal
{
    void* device;
    std::thread::id thread;
    bool insideTransfer;
};

// Fixture that joins one bus, one scripted library and one recording logger. A test scripts the
// library first, then calls MakeBus and Initialize. Table tests swap in a new library or logger
// for each case and must release the previous bus before they do so.
class UsbBusTest : public ::testing::Test
{
protected:
    void SetUp() override { NewLogger(); }

    // A fresh logger for the next case of a table.
    void NewLogger()
    {
        // The assignment destroys the previous logger, so SetInstance has to follow before
        // anything logs again.
        logger = std::make_unique<RecordingLogger>(Level::Trace);
        Logger::SetInstance(logger.get());
    }

    // Forgets the arrivals and removals of the previous case.
    void ResetRecords()
    {
        // Connections in _kept are not touched here. A table test clears those itself, before it
        // resets the bus.
        std::lock_guard<std::mutex> lock(_mutex);
        _arrivals.clear();
        _removals.clear();
    }

    // Releases everything and then checks the library's books, which makes each test a leak test
    // as well. When a table test has replaced the library, only the last one is checked here.
    void TearDown() override
    {
        // The connections go before the bus, as the controller's modules do.
        Kept().clear();
        bus.reset();
        EXPECT_EQ(0, library->OpenHandles());
        EXPECT_EQ(0, library->OpenLists());
        EXPECT_EQ(0, library->LiveContexts());
        EXPECT_TRUE(library->Faults().empty());
        // Cleared last, so that closing the connections and the bus can still log, but before the
        // fixture destroys the logger.
        Logger::SetInstance(nullptr);
    }

    // Creates the bus without initialising it, so a test can still change the callbacks or the
    // scripted results. The bus gets whatever library the fixture holds at this moment, so a
    // replacement library must be in place first.
    void MakeBus(uint16_t vendorId = 0x04D8, uint16_t productId = 0xF04F)
    {
        bus = IBus::CreateUsb(vendorId, productId, library);
        bus->SetCallback(
            [this](std::unique_ptr<ICommunication>&& communication, const std::shared_ptr<ModuleInformation>& info) {
                // Held for the whole call, because arrivals can come from a reader thread. The
                // mutex is not recursive, so nothing called from here may use Arrivals() or
                // Removals().
                std::lock_guard<std::mutex> lock(_mutex);
                // Recorded before the throw below, so an arrival that fails still counts.
                _arrivals.push_back({communication->GetName(), info, std::this_thread::get_id(),
                                     FakeUsbLibrary::InsideRegistration(), FakeUsbLibrary::InsideTransfer(),
                                     communication->GetHandle()});
                // Thrown before the connection is moved, so ownership stays with the caller and
                // the handle is closed on that side.
                if (throwing)
                    throw std::runtime_error("arrival failed");
                // Taking the connection and accepting it are separate choices. Without the move
                // the caller's pointer still owns the connection, even when the function returns
                // true.
                if (keep)
                    _kept.push_back(std::move(communication));
                return accept;
            },
            [this](void* device) {
                std::lock_guard<std::mutex> lock(_mutex);
                _removals.push_back({device, std::this_thread::get_id(), FakeUsbLibrary::InsideTransfer()});
            });
    }

    // Returns a copy made under the lock, so a test can inspect it while the bus goes on
    // recording. Later arrivals do not show up in a copy taken earlier.
    std::vector<Arrival> Arrivals()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _arrivals;
    }

    std::vector<Removal> Removals()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _removals;
    }

    // Only touched by this thread while no transfer runs elsewhere.
    std::vector<std::unique_ptr<ICommunication>>& Kept() { return _kept; }

    std::vector<std::string> MessagesAt(Level level) const { return logger->MessagesAt(level); }

    // Whether any record at `level` contains `text`.
    bool Logged(Level level, const std::string& text) const
    {
        // Matches a part of a message and ignores how many others there are. Tests that must rule
        // out extra lines compare the whole result of MessagesAt instead.
        const auto messages = MessagesAt(level);
        return std::any_of(messages.begin(), messages.end(),
                           [&text](const std::string& m) { return m.find(text) != std::string::npos; });
    }

    // Builds the start of a device's log line. The scripted devices these tests log share the bus
    // and device number 001, so only the pointer tells two of them apart.
    static std::string Line(libusb_device* device, const std::string& rest)
    {
        return PointerText(device) + " Bus 001 Device 001: " + rest;
    }

    std::unique_ptr<RecordingLogger> logger;
    // Shared with the bus, so the counters can still be read after the bus is gone.
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::unique_ptr<IBus> bus;
    // This flag and the two below are read at each arrival, so a test may change them after
    // MakeBus and even after Initialize.
    bool accept = true;
    bool keep = true;
    bool throwing = false;

private:
    // Guards _arrivals and _removals, which the bus fills from transfer threads.
    std::mutex _mutex;
    std::vector<Arrival> _arrivals;
    std::vector<Removal> _removals;
    std::vector<std::unique_ptr<ICommunication>> _kept;
};

// The ids and vendor name as the bus logs them for the default module. A device with another
// product id is logged with other text, so this constant does not fit it.
const std::string ModuleIds = "ID 04d8:f04f Tessolan";

} // namespace

// Covers the whole path of a device that is present before Initialize: the library calls, the
// module's record, the registration, the log lines and finally real traffic over the announced
// connection.
TEST_F(UsbBusTest, PresentModuleIsOpenedClaimedIdentifiedAndAnnouncedBeforeInitializeReturns)
{
    // The serial has 13 characters on purpose. The record keeps the first ten, SN12345678, while
    // the Debug line checked below still prints all 13.
    libusb_device* const device = library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI", "SN12345678901"),
                                                     std::make_shared<AcknowledgingModule>());
    MakeBus();
    EXPECT_EQ(0, bus->Initialize());

    const auto arrivals = Arrivals();
    ASSERT_EQ(1u, arrivals.size());
    const Arrival& a = arrivals[0];
    // The name joins a letter for the type with the position text: "0x0003 BLI" becomes CBLI, and
    // in a later test "0x0004 TLI" becomes DTLI.
    EXPECT_EQ("CBLI", a.name);
    EXPECT_EQ(std::this_thread::get_id(), a.thread);
    EXPECT_TRUE(a.insideRegistration);
    EXPECT_EQ(ModuleType::C_TBar, a.information->GetType());
    EXPECT_EQ(static_cast<ModulePosition>(6), a.information->GetPosition());
    EXPECT_EQ(ModuleState::Recognized, a.information->GetState());
    EXPECT_EQ("SN12345678", a.information->GetSerial());
    EXPECT_EQ(0x04D8, a.information->GetVendorId());
    EXPECT_EQ(0xF04F, a.information->GetProductId());

    // The driver query must come before the claim. It found no driver, so no detach appears
    // between the two.
    EXPECT_EQ((std::vector<std::string>{"open m", "driver? m 0", "claim m 0"}), library->CallsOf("m"));
    EXPECT_EQ(1, library->LogLevel());
    const auto registrations = library->Registrations();
    ASSERT_EQ(1u, registrations.size());
    EXPECT_EQ(FakeUsbLibrary::HotplugArrived | FakeUsbLibrary::HotplugLeft, registrations[0].events);
    // This flag makes libusb report devices that are already attached. Without it the module added
    // above would stay unannounced until it was plugged in again.
    EXPECT_EQ(FakeUsbLibrary::HotplugEnumerate, registrations[0].flags);
    EXPECT_EQ(0x04D8, registrations[0].vendorId);
    EXPECT_EQ(0xF04F, registrations[0].productId);
    // The class is left open in the registration, so leaving out hubs is the job of the bus and
    // not of libusb.
    EXPECT_EQ(FakeUsbLibrary::HotplugMatchAny, registrations[0].deviceClass);

    const std::string handle = PointerText(a.handle);
    // The whole list is compared, so an additional Trace line from the bus fails this test. The
    // handle must be the one the arrival function saw.
    EXPECT_EQ((std::vector<std::string>{"UsbArrival(" + PointerText(device) + " " + ModuleIds + ")",
                                        PointerText(device) + " " + handle + " UsbOpen CBLI 0x0003 BLI"}),
              MessagesAt(Level::Trace));
    EXPECT_EQ((std::vector<std::string>{Line(device, ModuleIds + " Opening 0x0003 BLI Tessolan SN12345678901->" +
                                                         handle)}),
              MessagesAt(Level::Debug));
    EXPECT_TRUE(MessagesAt(Level::Warning).empty());
    EXPECT_TRUE(MessagesAt(Level::Error).empty());

    // The announced connection talks to the module.
    ASSERT_EQ(1u, Kept().size());
    const Report request = HexBytes("00 00 03 01 02 03");
    // The result is the number of bytes written, here the full request of six.
    EXPECT_EQ(6, Kept()[0]->Write(request.data(), request.size(), 1));
    Report reply;
    // The read asks for 100 bytes and gets one report of 64. Only its first five bytes carry the
    // acknowledgement.
    EXPECT_EQ(64, Kept()[0]->Read(reply, 100, 1));
    EXPECT_EQ(HexBytes("00 00 02 AA 55"), Report(reply.begin(), reply.begin() + 5));
}

// With both filters at 0xFFFF every vendor passes, but only vendor 0x04D8 is opened.
TEST_F(UsbBusTest, AnyIdFiltersSeeEveryDeviceAndOpenOnlyModules)
{
    libusb_device* const mouse = library->AddDevice(FakeUsbLibrary::Other("mouse", 0x046D, 0xC52B, 3));
    libusb_device* const hub = library->AddDevice(FakeUsbLibrary::Other("hub", 0x1D6B, 0x0002, 9));
    library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"));
    MakeBus(0xFFFF, 0xFFFF);
    EXPECT_EQ(0, bus->Initialize());

    const auto registrations = library->Registrations();
    ASSERT_EQ(1u, registrations.size());
    // The filter value 0xFFFF has to be translated. libusb's wild card is -1, so passing 65535 on
    // unchanged would not mean any vendor.
    EXPECT_EQ(FakeUsbLibrary::HotplugMatchAny, registrations[0].vendorId);
    EXPECT_EQ(FakeUsbLibrary::HotplugMatchAny, registrations[0].productId);

    ASSERT_EQ(1u, Arrivals().size());
    EXPECT_EQ("CBLI", Arrivals()[0].name);
    // An empty call list means the device was turned down by its descriptor alone and was not
    // opened, not even to read its strings.
    EXPECT_TRUE(library->CallsOf("mouse").empty());
    EXPECT_TRUE(library->CallsOf("hub").empty());
    const auto debug = MessagesAt(Level::Debug);
    // One line for each device in the order they were added: the mouse, the hub and then the
    // module's opening line.
    ASSERT_EQ(3u, debug.size());
    EXPECT_EQ(Line(mouse, "ID 046d:c52b 03:00 HID unrecognized device"), debug[0]);
    EXPECT_EQ(Line(hub, "ID 1d6b:0002 HUB"), debug[1]);
}

// A hub is skipped whatever the filters, even when they name the hub itself.
TEST_F(UsbBusTest, HubIsNeverOpened)
{
    const struct
    {
        uint16_t vendorId;
        uint16_t productId;
    } filters[] = {{0xFFFF, 0xFFFF}, {0x1D6B, 0x0002}, {0x04D8, 0xFFFF}};
    for (const auto& f : filters) {
        library = std::make_shared<FakeUsbLibrary>();
        library->AddDevice(FakeUsbLibrary::Other("hub", 0x1D6B, 0x0002, 9));
        // This hub carries a module's vendor id, product id and product string, so only the device
        // class can keep it closed. The plain hub above would already fail the vendor check.
        FakeUsbLibrary::Device moduleHub = FakeUsbLibrary::Module("modulehub", "0x0003 BLI", "", 0xF04F);
        moduleHub.descriptor.bDeviceClass = 9;
        library->AddDevice(moduleHub);
        MakeBus(f.vendorId, f.productId);
        EXPECT_EQ(0, bus->Initialize());
        // Hubs have to be skipped by both kinds of enumeration as well as by the hot-plug arrival
        // during Initialize.
        bus->Enumerate(true);
        bus->Enumerate(false);
        EXPECT_TRUE(library->CallsOf("hub").empty());
        EXPECT_TRUE(library->CallsOf("modulehub").empty());
        EXPECT_TRUE(Arrivals().empty());
        bus.reset();
    }
}

// A device of the vendor with another product id is neither reported by libusb nor opened by Enumerate.
TEST_F(UsbBusTest, ProductFilterKeepsOtherProductsClosed)
{
    library->AddDevice(FakeUsbLibrary::Module("other", "0x0003 BRI", "", 0x000A));
    library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"));
    MakeBus(0x04D8, 0xF04F);
    EXPECT_EQ(0, bus->Initialize());
    // The connection from Initialize stays in _kept. The one that the next enumeration announces
    // is closed straight away.
    keep = false;
    bus->Enumerate(true);
    bus->Enumerate(false);
    EXPECT_TRUE(library->CallsOf("other").empty());
    // Enumerate(true) announces a module again even though it was announced before, which gives
    // one arrival from Initialize and one from here. Enumerate(false) adds none.
    ASSERT_EQ(2u, Arrivals().size());
    EXPECT_EQ("CBLI", Arrivals()[1].name);
}

// The product string sets type, position and state, for example "0x0003 boot TRE" gives C_TBar,
// position 8 and BootLoader. A string that does not parse costs the module its details but not its
// announcement.
TEST_F(UsbBusTest, ProductStringsDecideTheRecordButEveryModuleIsAnnounced)
{
    const struct
    {
        const char* product;
        ModuleType type;
        ModulePosition position;
        ModuleState state;
        bool warned;
    } cases[] = {
        {"0x0003 BLI", ModuleType::C_TBar, static_cast<ModulePosition>(6), ModuleState::Recognized, false},
        {"0x0003 boot TRE", ModuleType::C_TBar, static_cast<ModulePosition>(8), ModuleState::BootLoader, false},
        {"0x0004 TLI", ModuleType::D_Jog, static_cast<ModulePosition>(14), ModuleState::Recognized, false},
        // Not a module's name: announced with the record as it was made, after a Warning.
        {"Keyboard", ModuleType::None, ModulePosition::Any, ModuleState::Unknown, true},
        {"", ModuleType::None, ModulePosition::Any, ModuleState::Unknown, true},
    };
    for (const auto& c : cases) {
        // A new library and logger for each case, so the lists compared below hold this case's
        // device and messages only.
        library = std::make_shared<FakeUsbLibrary>();
        NewLogger();
        libusb_device* const device = library->AddDevice(FakeUsbLibrary::Module("m", c.product));
        MakeBus();
        EXPECT_EQ(0, bus->Initialize()) << c.product;
        const auto arrivals = Arrivals();
        ASSERT_EQ(1u, arrivals.size()) << c.product;
        EXPECT_EQ(c.type, arrivals.back().information->GetType()) << c.product;
        EXPECT_EQ(c.position, arrivals.back().information->GetPosition()) << c.product;
        EXPECT_EQ(c.state, arrivals.back().information->GetState()) << c.product;
        const auto warnings = MessagesAt(Level::Warning);
        if (c.warned) {
            // For the empty product string the expected text has two spaces in a row, between
            // "module" and "Tessolan", because nothing stands between the two separators.
            EXPECT_EQ((std::vector<std::string>{Line(device, ModuleIds + " unrecognized module " + c.product +
                                                                 " Tessolan")}),
                      warnings);
        } else {
            EXPECT_TRUE(warnings.empty()) << c.product;
        }
        Kept().clear();
        bus.reset();
        ResetRecords();
    }
}

// The second Initialize returns 0 without starting libusb or registering again. A second
// registration would announce the module twice.
TEST_F(UsbBusTest, InitializeTwiceAnnouncesOnce)
{
    library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"));
    MakeBus();
    EXPECT_EQ(0, bus->Initialize());
    EXPECT_EQ(0, bus->Initialize());
    EXPECT_EQ(1u, Arrivals().size());
    const auto calls = library->Calls();
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "init"));
    EXPECT_EQ(1u, library->Registrations().size());
}

// Refresh opens and logs each module and leaves it closed; nothing is claimed or announced.
TEST_F(UsbBusTest, EnumerateWithoutAnnounceRefreshesAndClosesEverything)
{
    libusb_device* const device = library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI", "S1"));
    MakeBus();
    EXPECT_EQ(0, bus->Initialize());
    // Closes the connection from Initialize, so the count of open handles checked below belongs to
    // the refresh alone.
    Kept().clear();
    // Marks where the calls made by Initialize and by the close end, so only what Enumerate adds
    // is compared.
    const std::size_t before = library->CallsOf("m").size();
    bus->Enumerate(false);
    EXPECT_EQ(1u, Arrivals().size());
    const auto calls = library->CallsOf("m");
    EXPECT_EQ((std::vector<std::string>{"open m", "close m"}),
              std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()));
    EXPECT_EQ(0, library->OpenHandles());
    const auto debug = MessagesAt(Level::Debug);
    ASSERT_EQ(2u, debug.size());
    // Compares the start of the line only. It ends with the handle of a short-lived connection
    // that the test does not get to see.
    EXPECT_EQ(0u, debug[1].find(Line(device, ModuleIds + " Refresh 0x0003 BLI Tessolan S1->")));
}

// Nobody takes the connection in either case, so both close it with the same calls. The returned
// value decides only whether the Warning is written.
TEST_F(UsbBusTest, ConnectionNotKeptIsClosedAtOnce)
{
    const struct
    {
        const char* name;
        bool accept;
        bool warned;
    } cases[] = {{"rejected", false, true}, {"accepted, not kept", true, false}};
    for (const auto& c : cases) {
        library = std::make_shared<FakeUsbLibrary>();
        NewLogger();
        libusb_device* const device = library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"));
        accept = c.accept;
        keep = false;
        MakeBus();
        EXPECT_EQ(0, bus->Initialize()) << c.name;
        EXPECT_EQ((std::vector<std::string>{"open m", "driver? m 0", "claim m 0", "release m 0", "close m"}),
                  library->CallsOf("m"))
            << c.name;
        EXPECT_EQ(0, library->OpenHandles()) << c.name;
        const auto warnings = MessagesAt(Level::Warning);
        if (c.warned) {
            ASSERT_EQ(1u, warnings.size()) << c.name;
            // The handle comes from the arrival record, because the connection itself is already
            // gone.
            EXPECT_EQ(PointerText(device) + " " + PointerText(Arrivals().back().handle) +
                          " rejected device 0x0003 BLI)",
                      warnings[0]);
        } else {
            EXPECT_TRUE(warnings.empty()) << c.name;
        }
        bus.reset();
        ResetRecords();
    }
}

// The module is opened and claimed before a missing receiver makes any difference. The connection
// is then released and closed, and the UsbOpen line is left out.
TEST_F(UsbBusTest, WithoutArrivalFunctionTheModuleIsClaimedAndClosed)
{
    library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"));
    MakeBus();
    bus->SetCallback({}, {});
    EXPECT_EQ(0, bus->Initialize());
    EXPECT_EQ((std::vector<std::string>{"open m", "driver? m 0", "claim m 0", "release m 0", "close m"}),
              library->CallsOf("m"));
    EXPECT_FALSE(Logged(Level::Trace, "UsbOpen"));
}

// A kernel driver bound to interface 0 is detached for the claim and re-attached when the connection closes.
TEST_F(UsbBusTest, KernelDriverIsDetachedAndReattached)
{
    FakeUsbLibrary::Device script = FakeUsbLibrary::Module("m", "0x0003 BLI");
    // This field is the answer to the driver query: 1 means a driver is bound, and a negative
    // value makes the query itself fail, as in FailingDeviceIsSkipped.
    script.kernelDriverActive = 1;
    library->AddDevice(script);
    MakeBus();
    EXPECT_EQ(0, bus->Initialize());
    ASSERT_EQ(1u, Kept().size());
    // Destroying the connection undoes the setup in reverse: the interface is released before the
    // driver is attached again, and the handle is closed last.
    Kept().clear();
    EXPECT_EQ((std::vector<std::string>{"open m", "driver? m 0", "detach m 0", "claim m 0", "release m 0",
                                        "attach m 0", "close m"}),
              library->CallsOf("m"));
}

// Later arrivals and removals are delivered inside a module's transfer, on the
// transferring thread; the gone device answers -4 and is closed on destruction
// without re-attaching a driver.
TEST_F(UsbBusTest, LaterArrivalAndRemovalComeFromInsideATransfer)
{
    library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"), std::make_shared<AcknowledgingModule>());
    MakeBus();
    EXPECT_EQ(0, bus->Initialize());
    ASSERT_EQ(1u, Kept().size());
    // A raw pointer to the connection, not a reference to its slot. The arrival during the read
    // appends to _kept, which may move the unique_ptr but leaves the object where it is.
    ICommunication* const first = Kept()[0].get();

    // Plugging only queues the event. It is delivered when some connection runs a transfer, which
    // is why the count is still 1 on the next line.
    libusb_device* const later = library->Plug(FakeUsbLibrary::Module("n", "0x0004 TLI"));
    EXPECT_EQ(1u, Arrivals().size());

    std::thread::id readerThread;
    std::thread reader([&] {
        readerThread = std::this_thread::get_id();
        Report data;
        first->Read(data, 10, 1);
    });
    // The join makes readerThread and _kept safe to read from here on, since the other thread
    // wrote both.
    reader.join();
    auto arrivals = Arrivals();
    ASSERT_EQ(2u, arrivals.size());
    EXPECT_EQ("DTLI", arrivals[1].name);
    EXPECT_EQ(readerThread, arrivals[1].thread);
    EXPECT_TRUE(arrivals[1].insideTransfer);
    EXPECT_FALSE(arrivals[1].insideRegistration);
    EXPECT_TRUE(Logged(Level::Trace, "UsbArrival(" + PointerText(later) + " " + ModuleIds + ")"));
    ASSERT_EQ(2u, Kept().size());

    // A removal is queued in the same way and is not seen until the next transfer.
    library->Unplug(later);
    EXPECT_TRUE(Removals().empty());
    const Report request = HexBytes("00 00 03 01 02 03");
    // The write to the first module delivers the other module's removal on this thread and still
    // completes with all six bytes.
    EXPECT_EQ(6, first->Write(request.data(), request.size(), 1));
    const auto removals = Removals();
    ASSERT_EQ(1u, removals.size());
    EXPECT_EQ(static_cast<void*>(later), removals[0].device);
    EXPECT_EQ(std::this_thread::get_id(), removals[0].thread);
    EXPECT_TRUE(removals[0].insideTransfer);
    EXPECT_TRUE(Logged(Level::Trace, "UsbRemoval(" + PointerText(later) + " " + ModuleIds + ")"));

    // The receiver finds the connection by its device; the bus closed nothing.
    EXPECT_TRUE(Kept()[1]->IsDevice(later));
    EXPECT_FALSE(Kept()[0]->IsDevice(later));
    // A removal is only a notice. Both handles stay open until their owner destroys the
    // connections.
    EXPECT_EQ(2, library->OpenHandles());
    Report data;
    // The read with 2 accounts for the two "in n" entries expected below, and the write with 1 for
    // the single "out n".
    EXPECT_EQ(CommunicationError::NoDevice, Kept()[1]->Read(data, 10, 2));
    EXPECT_EQ(CommunicationError::NoDevice, Kept()[1]->Write(request.data(), request.size(), 1));
    Kept().pop_back();
    EXPECT_EQ((std::vector<std::string>{"open n", "driver? n 0", "claim n 0", "in n", "in n", "out n",
                                        "release n 0", "close n"}),
              library->CallsOf("n"));
}

// Without a removal function a removal is only traced.
TEST_F(UsbBusTest, RemovalWithoutRemovalFunction)
{
    libusb_device* const device = library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"));
    libusb_device* const other = library->AddDevice(FakeUsbLibrary::Module("n", "0x0003 BRI"));
    MakeBus();
    bus->SetCallback(
        [this](std::unique_ptr<ICommunication>&& communication, const std::shared_ptr<ModuleInformation>&) {
            Kept().push_back(std::move(communication));
            return true;
        },
        {});
    EXPECT_EQ(0, bus->Initialize());
    ASSERT_EQ(2u, Kept().size());
    // Unplugs the second module, so the first connection is left to deliver the event.
    library->Unplug(other);
    Report data;
    // This read is made to run the queued removal. It times out because no simulated module stands
    // behind the device to answer.
    EXPECT_EQ(CommunicationError::Timeout, Kept()[0]->Read(data, 10, 1));
    EXPECT_TRUE(Removals().empty());
    EXPECT_TRUE(Logged(Level::Trace, "UsbRemoval(" + PointerText(other)));
    EXPECT_TRUE(Kept()[0]->IsDevice(device));
}

namespace {

enum class Path
{
    // Announced from inside the hot-plug registration.
    Hotplug,
    // A libusb without hot-plug: one enumeration.
    Enumerate,
};

} // namespace

// One device that cannot be opened or identified is logged and skipped; the next one is still announced.
TEST_F(UsbBusTest, FailingDeviceIsSkipped)
{
    // Each row makes one step of opening a module fail. The expected calls show how far the device
    // got and that whatever had been opened is closed again.
    const struct
    {
        const char* name;
        // Selects the scripted result to spoil. The claim row, for instance, sets claimResult to
        // Busy (-6), so the open and the driver query still succeed.
        int FakeUsbLibrary::Device::*field;
        int code;
        Level level;
        // The logged text; '@' stands for the device pointer. With an error,
        // the Error line adds it, and the exception's message is "Cannot " and the text.
        std::string text;
        // Empty when the failure is logged without a library error. In that case the complete list
        // of messages at the level is compared, otherwise only the first one.
        std::string error;
        std::vector<std::string> calls;
    } cases[] = {
        {"descriptor", &FakeUsbLibrary::Device::descriptorResult, CommunicationError::IoError, Level::Error,
         "get descriptor device @", "Input/output error(-1)", {}},
        {"open", &FakeUsbLibrary::Device::openResult, CommunicationError::Access, Level::Warning,
         "@ Bus 001 Device 001: " + ModuleIds + " Cannot open device", "", {"open bad"}},
        {"kernel driver query", &FakeUsbLibrary::Device::kernelDriverActive, CommunicationError::NotSupported,
         Level::Error, "@ Bus 001 Device 001: " + ModuleIds + " claim interface device 0x0003 BRI Tessolan",
         "Operation not supported or unimplemented on this platform(-12)",
         {"open bad", "driver? bad 0", "close bad"}},
        {"claim", &FakeUsbLibrary::Device::claimResult, CommunicationError::Busy, Level::Error,
         "@ Bus 001 Device 001: " + ModuleIds + " claim interface device 0x0003 BRI Tessolan",
         "Resource busy(-6)", {"open bad", "driver? bad 0", "claim bad 0", "close bad"}},
    };
    for (const Path path : {Path::Hotplug, Path::Enumerate}) {
        for (const auto& c : cases) {
            const std::string name = std::string(c.name) + (path == Path::Hotplug ? ", hot-plug" : ", enumerate");
            library = std::make_shared<FakeUsbLibrary>();
            // Has to be set before Initialize, which chooses between registering for hot-plug and
            // enumerating once.
            library->SetHotplugCapability(path == Path::Hotplug);
            NewLogger();
            FakeUsbLibrary::Device bad = FakeUsbLibrary::Module("bad", "0x0003 BRI");
            bad.*(c.field) = c.code;
            libusb_device* const device = library->AddDevice(bad);
            // Added after the failing device, so it is announced only if the bus carries on past
            // the failure.
            library->AddDevice(FakeUsbLibrary::Module("good", "0x0003 BLI"));
            MakeBus();
            EXPECT_EQ(0, bus->Initialize()) << name;

            ASSERT_EQ(1u, Arrivals().size()) << name;
            EXPECT_EQ("CBLI", Arrivals()[0].name) << name;
            EXPECT_EQ(c.calls, library->CallsOf("bad")) << name;
            std::string text = c.text;
            // Every text in the table needs one '@'. Without it find returns npos and replace
            // throws std::out_of_range.
            text.replace(text.find('@'), 1, PointerText(device));
            const auto messages = MessagesAt(c.level);
            ASSERT_FALSE(messages.empty()) << name;
            if (c.error.empty()) {
                EXPECT_EQ((std::vector<std::string>{text}), messages) << name;
            } else {
                EXPECT_EQ(text + " " + c.error, messages[0]) << name;
                // The exception reaches the log with its message.
                EXPECT_TRUE(Logged(Level::Debug, "'Cannot " + text + "'")) << name;
            }
            Kept().clear();
            bus.reset();
            ResetRecords();
        }
    }
}

// An arrival function that throws is logged; nothing leaves through libusb and the next module is announced.
TEST_F(UsbBusTest, ThrowingArrivalFunctionDoesNotStopTheOthers)
{
    library->AddDevice(FakeUsbLibrary::Module("a", "0x0003 BLI"));
    library->AddDevice(FakeUsbLibrary::Module("b", "0x0003 BRI"));
    MakeBus();
    // Takes effect although the bus exists already, because the arrival function reads the flag at
    // each call.
    throwing = true;
    EXPECT_EQ(0, bus->Initialize());
    EXPECT_EQ(2u, Arrivals().size());
    EXPECT_TRUE(Logged(Level::Debug, "arrival failed"));
    // The function throws before it takes the connection, so both handles must have been closed
    // while the exceptions were handled.
    EXPECT_EQ(0, library->OpenHandles());
}

// A failed start must not count as initialised. Otherwise the second Initialize would return 0 at
// once, as it does in InitializeTwiceAnnouncesOnce, and the module would stay unannounced.
TEST_F(UsbBusTest, InitFailureLeavesTheBusUninitialised)
{
    library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"));
    library->SetInitResult(CommunicationError::Access);
    MakeBus();
    EXPECT_EQ(CommunicationError::Access, bus->Initialize());
    EXPECT_EQ((std::vector<std::string>{"Initialize Access denied (insufficient permissions)(-3)"}),
              MessagesAt(Level::Error));
    EXPECT_TRUE(Arrivals().empty());

    library->SetInitResult(0);
    EXPECT_EQ(0, bus->Initialize());
    EXPECT_EQ(1u, Arrivals().size());
}

// The error is passed on and does not lead to an enumeration instead, so nothing is announced.
// TearDown then checks that the context created before the failure is gone.
TEST_F(UsbBusTest, RegistrationFailureIsReturned)
{
    library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"));
    library->SetRegisterResult(CommunicationError::NotSupported);
    MakeBus();
    EXPECT_EQ(CommunicationError::NotSupported, bus->Initialize());
    EXPECT_EQ((std::vector<std::string>{
                  "Initialize HotplugCallback Operation not supported or unimplemented on this platform(-12)"}),
              MessagesAt(Level::Error));
    EXPECT_TRUE(Arrivals().empty());
}

// Without hot-plug the present devices are enumerated once; later arrivals are not seen.
TEST_F(UsbBusTest, WithoutHotplugThePresentModulesAreEnumeratedOnce)
{
    library->SetHotplugCapability(false);
    library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"));
    MakeBus();
    EXPECT_EQ(0, bus->Initialize());
    ASSERT_EQ(1u, Arrivals().size());
    // The bus lists the devices itself here, still on the calling thread and before Initialize
    // returns.
    EXPECT_FALSE(Arrivals()[0].insideRegistration);
    EXPECT_EQ(std::this_thread::get_id(), Arrivals()[0].thread);
    EXPECT_TRUE(library->Registrations().empty());

    library->Plug(FakeUsbLibrary::Module("n", "0x0004 TLI"));
    Report data;
    // Gives the library a transfer in which it could deliver the new device. With no callback
    // registered nothing arrives.
    Kept()[0]->Read(data, 10, 1);
    EXPECT_EQ(1u, Arrivals().size());
}

// Every state: created, initialised, finalised, initialised again, destroyed.
TEST_F(UsbBusTest, LifecycleFromCreationToDestruction)
{
    library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"));
    MakeBus();
    // Finalize on a bus that was not initialised does nothing, as the empty call list below
    // confirms.
    bus->Finalize();
    // Before Initialize there is no context to list devices in.
    bus->Enumerate(true);
    bus->Enumerate(false);
    EXPECT_TRUE(library->Calls().empty());
    EXPECT_TRUE(Arrivals().empty());

    EXPECT_EQ(0, bus->Initialize());
    EXPECT_EQ(1, library->LiveContexts());
    // libusb wants its device handles closed before their context is shut down, so the connections
    // go before Finalize.
    Kept().clear();
    bus->Finalize();
    bus->Finalize();
    EXPECT_EQ(0, library->LiveContexts());
    EXPECT_TRUE(library->Registrations().empty());

    EXPECT_EQ(0, bus->Initialize());
    // The records add up over both rounds: a bus that is initialised again announces the present
    // module again.
    EXPECT_EQ(2u, Arrivals().size());
    Kept().clear();
    bus.reset();
    const auto calls = library->Calls();
    EXPECT_EQ(2, std::count(calls.begin(), calls.end(), "init"));
    // One exit comes from the first Finalize and one from the destructor. The repeated Finalize
    // adds none.
    EXPECT_EQ(2, std::count(calls.begin(), calls.end(), "exit"));
}

// The functions set last are the ones called.
TEST_F(UsbBusTest, SetCallbackReplacesBothFunctions)
{
    library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"));
    MakeBus();
    int replaced = 0;
    // The new arrival function neither keeps nor accepts the connection, so the fixture's own
    // records must stay empty.
    bus->SetCallback(
        [&replaced](std::unique_ptr<ICommunication>&&, const std::shared_ptr<ModuleInformation>&) {
            ++replaced;
            return false;
        },
        {});
    EXPECT_EQ(0, bus->Initialize());
    EXPECT_EQ(1, replaced);
    EXPECT_TRUE(Arrivals().empty());
}

// Without a logger nothing is logged, and the modules are announced all the same.
TEST_F(UsbBusTest, WithoutLoggerTheBusWorksTheSame)
{
    // The recording logger stays alive but is no longer installed, so its empty list at the end
    // shows that nothing reached it.
    Logger::SetInstance(nullptr);
    FakeUsbLibrary::Device bad = FakeUsbLibrary::Module("bad", "0x0003 BRI");
    // The three devices cover different log levels: the failed claim would write an Error, the
    // mouse a Debug line and the module with an unknown name a Warning.
    bad.claimResult = CommunicationError::Busy;
    library->AddDevice(bad);
    library->AddDevice(FakeUsbLibrary::Other("mouse", 0x046D, 0xC52B, 3));
    library->AddDevice(FakeUsbLibrary::Module("m", "nothing"));
    MakeBus(0xFFFF, 0xFFFF);
    EXPECT_EQ(0, bus->Initialize());
    EXPECT_EQ(1u, Arrivals().size());
    EXPECT_TRUE(logger->Records().empty());
}

// A logger that admits Warning only gets no Trace or Debug lines.
TEST_F(UsbBusTest, LinesBelowTheLoggersLevelAreNotLogged)
{
    logger->SetLevel(Level::Warning);
    library->AddDevice(FakeUsbLibrary::Other("mouse", 0x046D, 0xC52B, 3));
    library->AddDevice(FakeUsbLibrary::Module("m", "Keyboard"));
    MakeBus(0xFFFF, 0xFFFF);
    EXPECT_EQ(0, bus->Initialize());
    const auto records = logger->Records();
    // The mouse's line is Debug and is dropped. What remains is the Warning about the module name
    // that was not recognised.
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(Level::Warning, records[0].level);
}

// The protocol's transaction through a traced connection to the simulated module writes the trace's lines.
TEST_F(UsbBusTest, TracedTransactionsOverTheSimulatedModule)
{
    // The record matches the product string "0x0003 BLI": type 3 at position 6. It returns as the
    // bytes 03 00 06 in the reply checked below.
    Oru::DevireController::Tessolan::ModuleInfoTessolan record{};
    record.type[0] = 3;
    record.position = 6;
    library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"), std::make_shared<AcknowledgingModule>(record));
    MakeBus();
    ASSERT_EQ(0, bus->Initialize());
    ASSERT_EQ(1u, Kept().size());

    using namespace Oru::DevireController::Communication;
    std::ostringstream stream;
    std::ostringstream prefix;
    // Must be built before the connection is moved into the tracer, because Kept()[0] is a null
    // pointer after that.
    prefix << Kept()[0]->GetHandle() << " CBLI ";
    // The tracer now owns the connection and closes it at the end of the test body, before
    // TearDown counts handles. The stream is declared earlier and so outlives it.
    PacketToStream traced(&stream, std::move(Kept()[0]), PacketLoggerFlags::Default | PacketLoggerFlags::Read |
                                                             PacketLoggerFlags::Data);
    ModuleTaskQueue queue;
    // The protocol works on the tracer through a borrowed pointer. It is declared after both the
    // tracer and the queue, so it is destroyed before them.
    Tessolan::CommunicationProtocolTessolan protocol(queue, Oru::Testing::Borrowed(traced), {});

    const Report led = HexBytes("00 00 03 01 02 03");
    // Waiting for the result before sending the next command keeps the order of the trace lines
    // fixed. The value is the number of bytes sent.
    EXPECT_EQ(6, protocol.TransmitCommand(led.data(), led.size(), nullptr, 100, 1).get());
    const Report info = HexBytes("04 00 00");
    auto reply = std::make_shared<Report>();
    // Gives 3 for the three bytes of the request, not the length of the reply, which is stored in
    // the shared buffer.
    EXPECT_EQ(3, protocol.TransmitCommand(info.data(), info.size(), reply, 100, 1).get());
    Tessolan::ModuleInfoTessolan parsed{};
    ASSERT_TRUE(Tessolan::ModuleInfoTessolan::TryRead(reply->data(), reply->size(), parsed));
    EXPECT_EQ(ModuleType::C_TBar, parsed.GetType());

    std::ostringstream infoBytes;
    // Six known bytes and 58 zero bytes make up the 64 that the READ line reports.
    infoBytes << "04 00 16 03 00 06" << Oru::Testing::RepeatPair("00", 58);
    // Each request line is followed by its reply. The LED request logs 3 bytes, its payload
    // without the three leading bytes, while the ACK line counts all five bytes it prints. The
    // info request has no payload, so nothing follows its name.
    EXPECT_EQ(prefix.str() + "LedsMaster 3 bytes\n" + prefix.str() + "ACK 5 bytes:00 00 02 AA 55\n" + prefix.str() +
                  "Info \n" + prefix.str() + "READ 64 bytes:" + infoBytes.str() + "\n",
              stream.str());
    Kept().clear();
}
