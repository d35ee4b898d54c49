// The USB log texts: class names, descriptor and device lines, device strings and libusb error lines.
#include "Oru/DevireController/Usb/UsbDiagnostics.h"

#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/Usb/UsbCommunication.h"
#include "Oru/DevireController/Usb/UsbHandle.h"

#include "support/FakeUsbLibrary.h"
#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <memory>
#include <sstream>
#include <string>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Usb;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::RecordingLogger;
using Level = oru::logging::ILogger::Level;

namespace {

// Each call writes into a fresh stream with default formatting, so one case cannot colour the
// next. An exception from LogInfo passes through to the caller, which the refusal test below
// relies on.
std::string Info(const libusb_device_descriptor& desc)
{
    std::ostringstream os;
    LogInfo(os, desc);
    return os.str();
}

// Installs a recording logger for the test's duration.
class LoggedTest : public ::testing::Test
{
protected:
    // The logger is handed over by address while the fixture keeps it as a member. TearDown must
    // therefore clear the instance before the member is destroyed, or later log calls would go to
    // a dead object.
    void SetUp() override { Logger::SetInstance(&logger); }
    void TearDown() override { Logger::SetInstance(nullptr); }

    // Starts at Trace so that the Error lines under test are admitted; a test that needs a
    // stricter threshold raises it with SetLevel.
    RecordingLogger logger{Level::Trace};
    // Shared ownership because UsbHandle takes the library together with the opened handle. Log
    // and ToString take it by reference, so their test gets by with a local object.
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
};

} // namespace

TEST(UsbDiagnosticsTest, ClassNames)
{
    // Codes 4 and 12 have texts of their own, "4" and "0xc", and do not fall back to "Unknown".
    // The last three rows pin that fallback for a value just past the low block and for two
    // between the high codes.
    const struct
    {
        // An int, so that a failing case prints its number; a uint8_t would be streamed as a
        // character. The table stays within 0 to 0xFF, so the cast in the loop loses nothing.
        int deviceClass;
        const char* name;
    } cases[] = {
        {0, "Interface"},   {1, "Audio"},       {2, "Comm"},           {3, "HID"},          {4, "4"},
        {5, "Physical"},    {6, "Image"},       {7, "Printer"},        {8, "Storage"},      {9, "HUB"},
        {10, "Data"},       {11, "SmartCard"},  {12, "0xc"},           {13, "ContentSecurity"},
        {14, "Video"},      {15, "Healthcare"}, {0xDC, "Diagnostic"},  {0xE0, "Wireless"},
        {0xFE, "Application"}, {0xFF, "VendorSpecific"}, {16, "Unknown"}, {0xDB, "Unknown"}, {0xEF, "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.name, GetClass(static_cast<uint8_t>(c.deviceClass))) << c.deviceClass;
}

TEST(UsbDiagnosticsTest, DescriptorLines)
{
    // The third argument of ModuleDescriptor is the device class: 3 gives "03:00 HID", and 0
    // leaves the class part out. "Tessolan" needs both numbers to match, as 04d8:000a with the
    // same vendor goes without it.
    const struct
    {
        const char* name;
        libusb_device_descriptor desc;
        const char* text;
    } cases[] = {
        {"module", FakeUsbLibrary::ModuleDescriptor(0x04D8, 0xF04F, 0), "ID 04d8:f04f Tessolan"},
        {"same vendor, other product", FakeUsbLibrary::ModuleDescriptor(0x04D8, 0x000A, 0), "ID 04d8:000a"},
        {"HID class", FakeUsbLibrary::ModuleDescriptor(0x046D, 0xC52B, 3), "ID 046d:c52b 03:00 HID"},
        // A hub shows its class name without the numbers.
        {"hub", FakeUsbLibrary::ModuleDescriptor(0x1D6B, 0x0002, 9), "ID 1d6b:0002 HUB"},
        {"vendor specific", FakeUsbLibrary::ModuleDescriptor(0x04D8, 0xF04F, 0xFF),
         "ID 04d8:f04f Tessolan ff:00 VendorSpecific"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Info(c.desc)) << c.name;

    // The table shows the subclass as 00 or not at all, so this is the case that proves the second
    // number is read from the descriptor. An unknown class keeps its numbers: ef:02 Unknown.
    libusb_device_descriptor sub = FakeUsbLibrary::ModuleDescriptor(0x0BDA, 0x8153, 0xEF);
    sub.bDeviceSubClass = 2;
    EXPECT_EQ("ID 0bda:8153 ef:02 Unknown", Info(sub));
}

// The hexadecimal, zero-filled numbers must not leak into the caller's stream format.
TEST(UsbDiagnosticsTest, DescriptorLineRestoresTheStreamFormat)
{
    std::ostringstream os;
    // A fill character that LogInfo would not choose itself makes a lost setting visible
    // afterwards.
    os << std::setfill('*') << std::dec;
    LogInfo(os, FakeUsbLibrary::ModuleDescriptor(0x04D8, 0xF04F, 3));
    // With hexadecimal left on, 26 would come out as 1a; with the zero fill left on, the padded 7
    // would be 0007 instead of ***7.
    os << ' ' << 26 << ' ' << std::setw(4) << 7;
    EXPECT_EQ("ID 04d8:f04f Tessolan 03:00 HID 26 ***7", os.str());
}

TEST(UsbDiagnosticsTest, DescriptorThatIsNotADeviceDescriptorIsRefused)
{
    libusb_device_descriptor shortOne = FakeUsbLibrary::ModuleDescriptor(0x04D8, 0xF04F, 0);
    // One byte less than the 18 of a device descriptor. The type stays valid, so the length check
    // alone can refuse it.
    shortOne.bLength = 17;
    try {
        Info(shortOne);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        // The message quotes the failed condition, so comparing the whole text proves which of the
        // two checks fired.
        EXPECT_STREQ("PreCondition desc.bLength >= sizeof(libusb_device_descriptor)", e.what());
    }

    libusb_device_descriptor config = FakeUsbLibrary::ModuleDescriptor(0x04D8, 0xF04F, 0);
    // The length is left correct here, so the descriptor gets past the length check and reaches
    // the one on the type.
    config.bDescriptorType = LIBUSB_DT_CONFIG;
    try {
        Info(config);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ("PreCondition desc.bDescriptorType == LIBUSB_DT_DEVICE", e.what());
    }
}

TEST(UsbDiagnosticsTest, DeviceLineAndToString)
{
    FakeUsbLibrary library;
    FakeUsbLibrary::Device script = FakeUsbLibrary::Module("m", "0x0003 BLI");
    // 0x1A is 26, which decimal output would show as 026. The port value 3 looks the same in both
    // bases and could not reveal a wrong one.
    script.bus = 0x1A;
    script.port = 3;
    libusb_device* const device = library.AddDevice(script);
    // The lines start with the device's address, which differs between runs, so the expected texts
    // are built from it.
    const std::string pointer = PointerText(device);

    std::ostringstream line;
    Log(line, library, device, script.descriptor, "Opening");
    // The bus number is written in hexadecimal like every number of these lines.
    EXPECT_EQ(pointer + " Bus 01a Device 003: ID 04d8:f04f Tessolan Opening", line.str());

    std::ostringstream bare;
    // A null text drops the separating space as well: the line ends right after the vendor name.
    Log(bare, library, device, script.descriptor, nullptr);
    EXPECT_EQ(pointer + " Bus 01a Device 003: ID 04d8:f04f Tessolan", bare.str());

    // ToString appends the device strings to the same line. They appear as product, maker, serial
    // number, although DeviceInfo is filled with the maker first.
    EXPECT_EQ(pointer + " Bus 01a Device 003: ID 04d8:f04f Tessolan Opening 0x0003 BLI Tessolan 4711",
              ToString("Opening", library, device, script.descriptor, DeviceInfo{"Tessolan", "0x0003 BLI", "4711"}));
}

TEST(UsbDiagnosticsTest, DeviceStrings)
{
    // An empty serial number takes its leading space with it, but the space between product and
    // maker stays. Three empty strings therefore still give a single space.
    const struct
    {
        DeviceInfo info;
        const char* text;
    } cases[] = {
        {{"Maker", "Product", "SN1"}, "Product Maker SN1"},
        {{"Maker", "Product", ""}, "Product Maker"},
        {{"", "", ""}, " "},
    };
    for (const auto& c : cases) {
        std::ostringstream os;
        os << c.info;
        EXPECT_EQ(c.text, os.str());
    }
}

TEST_F(LoggedTest, GetValueReadsAsciiStringsAndGivesEmptyOnErrors)
{
    FakeUsbLibrary::Device script = FakeUsbLibrary::Module("m", "0x0003 BLI", "SER-1");
    // Longer than the read buffer, to show that an oversized string is cut and not refused. Module
    // has put the product and the serial number at indexes 2 and 3.
    script.strings[4] = std::string(300, 'x');
    libusb_device* const device = library->AddDevice(script);
    libusb_device_handle* opened = nullptr;
    ASSERT_EQ(0, library->Open(device, &opened));
    // The handle gets the raw pointer along with the library that opened it; GetValue then reads
    // the strings through this wrapper.
    UsbHandle handle(library, opened);
    EXPECT_EQ("0x0003 BLI", GetValue(handle, 2));
    EXPECT_EQ("SER-1", GetValue(handle, 3));
    // Index 0 names no string; index 9 does not exist on this device.
    EXPECT_EQ("", GetValue(handle, 0));
    EXPECT_EQ("", GetValue(handle, 9));
    // The 256-byte buffer holds 255 characters and the terminator.
    EXPECT_EQ(std::string(255, 'x'), GetValue(handle, 4));
}

TEST_F(LoggedTest, PrintErrorCodeLines)
{
    // libusb reports errors as negative codes, while zero is success and a positive result can be
    // a count. Neither of these two calls may leave a line.
    PrintErrorCode(0, "Initialize");
    PrintErrorCode(5, "Initialize");
    EXPECT_TRUE(logger.Records().empty());

    PrintErrorCode(-3, "Initialize");
    PrintErrorCode(-99, std::string("Other"));
    // A null text counts as empty, so its line begins with the space that would have followed the
    // text. The cast gives the argument its pointer type, as the call above passes a std::string.
    PrintErrorCode(-7, static_cast<const char*>(nullptr));

    libusb_device* const device = library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"));
    libusb_device_handle* opened = nullptr;
    ASSERT_EQ(0, library->Open(device, &opened));
    UsbHandle handle(library, opened);
    // The handle is moved into the communication object. The raw pointer in opened is kept because
    // the expected text below needs the address.
    UsbCommunication communication(std::move(handle), "CBLI");
    PrintErrorCode(-1, "Write", &communication);

    const auto records = logger.Records();
    // An assertion that stops the test, since the lines below index four records. The count also
    // confirms that the codes 0 and 5 added nothing.
    ASSERT_EQ(4u, records.size());
    for (const auto& record : records)
        EXPECT_EQ(Level::Error, record.level);
    EXPECT_EQ("Initialize Access denied (insufficient permissions)(-3)", records[0].message);
    EXPECT_EQ("Other Unknown(-99)", records[1].message);
    EXPECT_EQ(" Operation timed out(-7)", records[2].message);
    // With a communication object given, the line is prefixed with the handle's address and the
    // name passed at construction, here CBLI.
    EXPECT_EQ(PointerText(opened) + " CBLI Write Input/output error(-1)", records[3].message);
}

// A logger that admits only Fatal gets no Error line, and none is composed.
TEST_F(LoggedTest, PrintErrorCodeChecksTheLevel)
{
    logger.SetLevel(Level::Fatal);
    // The code is a real error, so the empty record list can be due to the level alone.
    PrintErrorCode(-1, "Write");
    EXPECT_TRUE(logger.Records().empty());
    Logger::SetInstance(nullptr);
    // With no logger installed the call must simply return; the test passes by getting past this
    // line. TearDown then clears the instance a second time.
    PrintErrorCode(-1, "Write");
}
