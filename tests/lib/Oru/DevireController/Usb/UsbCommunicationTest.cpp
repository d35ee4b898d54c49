// Interrupt-report writes and reads of one module connection, and the order in which a handle is closed.
#include "Oru/DevireController/Usb/UsbCommunication.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/Usb/UsbDiagnostics.h"
#include "Oru/DevireController/Usb/UsbHandle.h"

#include "support/FakeUsbLibrary.h"
#include "support/HexBytes.h"
#include "support/RecordingLogger.h"
#include "support/SimulatedModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Usb;
using Oru::DevireController::Communication::CommunicationError;
using Oru::Testing::AcknowledgingModule;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::HexBytes;
using Oru::Testing::RecordingLogger;
using Level = oru::logging::ILogger::Level;

namespace {

using Report = std::vector<uint8_t>;

// Fills byte i with i, so a slice of a report shows the offset it came from: the slice starting at
// 64 begins with value 64. The value wraps after 255, so offsets stay distinct only up to 256
// bytes; the largest size used here is 100.
Report Counting(std::size_t size)
{
    Report bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

// One module, opened and claimed as the bus leaves it, behind a connection named CBLI.
class UsbCommunicationTest : public ::testing::Test
{
protected:
    // Opens and claims directly on the fake library, then hands the result to a handle and the
    // handle to the connection. The open and claim use ASSERT, because nothing after them makes
    // sense without an opened device.
    void SetUp() override
    {
        // The logger is passed by address and belongs to the fixture, so TearDown has to unset it
        // before the fixture is destroyed.
        Logger::SetInstance(&logger);
        device = library->AddDevice(FakeUsbLibrary::Module("m", "0x0003 BLI"), module);
        libusb_device_handle* opened = nullptr;
        ASSERT_EQ(0, library->Open(device, &opened));
        ASSERT_EQ(0, library->ClaimInterface(opened, 0));
        UsbHandle handle(library, opened);
        // The claim was made on the library, not through the handle, so the handle has to be told
        // the interface number. With -1 it would close without releasing, as the "not claimed"
        // case of CloseSequence shows.
        handle.SetInterface(0);
        communication = std::make_unique<UsbCommunication>(std::move(handle), "CBLI");
        // Reading the moved-from handle is intended: the move must leave it with null and -1,
        // otherwise two owners would release and close the same handle.
        EXPECT_EQ(nullptr, handle.Get());
        EXPECT_EQ(-1, handle.GetInterface());
    }

    void TearDown() override
    {
        // Destroying the connection closes its handle, so this has to come before the count of
        // open handles. The logger is unset last, so that a message written while closing still
        // reaches a live recorder.
        communication.reset();
        EXPECT_TRUE(library->Faults().empty());
        EXPECT_EQ(0, library->OpenHandles());
        Logger::SetInstance(nullptr);
    }

    std::vector<FakeUsbLibrary::TransferRecord> Transfers() const { return library->Transfers(); }

    // The prefix expected before logged messages: the handle's pointer text, then the connection's
    // name. It asks the connection for the handle, so it can't be used after communication has
    // been reset.
    std::string Id() const { return PointerText(communication->GetHandle()) + " CBLI "; }

    RecordingLogger logger{Level::Trace};
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::shared_ptr<AcknowledgingModule> module = std::make_shared<AcknowledgingModule>();
    libusb_device* device = nullptr;
    std::unique_ptr<UsbCommunication> communication;
};

} // namespace

TEST_F(UsbCommunicationTest, IdentityOfTheConnection)
{
    EXPECT_NE(nullptr, communication->GetHandle());
    EXPECT_EQ("CBLI", communication->GetName());
    EXPECT_TRUE(communication->IsDevice(device));
    // The second device sits on the same library, so a match must depend on the device itself and
    // not on the library that the connection uses.
    libusb_device* const other = library->AddDevice(FakeUsbLibrary::Module("o", "0x0003 BRI"));
    EXPECT_FALSE(communication->IsDevice(other));
    EXPECT_FALSE(communication->IsDevice(nullptr));
}

TEST_F(UsbCommunicationTest, WriteSendsReportsOfAtMost64BytesToEndpoint01)
{
    const Report report = Counting(64);
    EXPECT_EQ(64, communication->Write(report.data(), report.size(), 1));
    // 100 bytes go out as 64 and then 36. Both succeed with a single try, so tries limit failures
    // and not the number of reports.
    const Report longer = Counting(100);
    EXPECT_EQ(100, communication->Write(longer.data(), longer.size(), 1));

    const auto transfers = Transfers();
    ASSERT_EQ(3u, transfers.size());
    for (const auto& t : transfers) {
        EXPECT_EQ(0x01, t.endpoint);
        // Write takes no time-out argument; the 100 ms comes from the connection itself.
        EXPECT_EQ(100u, t.timeoutMs);
    }
    EXPECT_EQ(report, transfers[0].written);
    EXPECT_EQ(Report(longer.begin(), longer.begin() + 64), transfers[1].written);
    EXPECT_EQ(Report(longer.begin() + 64, longer.end()), transfers[2].written);
    EXPECT_TRUE(logger.Records().empty());
}

TEST_F(UsbCommunicationTest, WriteWithoutTriesOrBytesTouchesNothing)
{
    // Both calls return 0 rather than an error code: the first has bytes but no try, the second
    // has three tries but no bytes.
    const Report report = Counting(64);
    EXPECT_EQ(0, communication->Write(report.data(), report.size(), 0));
    EXPECT_EQ(0, communication->Write(report.data(), 0, 3));
    EXPECT_TRUE(Transfers().empty());
}

TEST_F(UsbCommunicationTest, WriteOfANullBufferIsAPreconditionFailure)
{
    // Caught by hand because the message is compared too, not just the fact that something was
    // thrown.
    try {
        communication->Write(nullptr, 4, 1);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ("PreCondition buffer", e.what());
    }
}

// A short transfer is continued from where it stopped, without costing a try.
TEST_F(UsbCommunicationTest, WriteContinuesAfterAShortTransfer)
{
    // The first transfer takes 10 of the 64 bytes, so the second must carry the remaining 54,
    // starting with value 10.
    library->QueueOut(device, FakeUsbLibrary::Transfer::Taking(10));
    const Report report = Counting(64);
    EXPECT_EQ(64, communication->Write(report.data(), report.size(), 1));
    const auto transfers = Transfers();
    ASSERT_EQ(2u, transfers.size());
    EXPECT_EQ(Report(report.begin(), report.begin() + 10), transfers[0].written);
    EXPECT_EQ(Report(report.begin() + 10, report.end()), transfers[1].written);
}

TEST_F(UsbCommunicationTest, FailedWriteTransfersAreLoggedAndRetriedWhileTriesRemain)
{
    const Report report = Counting(6);
    // One failure uses up the first of two tries; the second try finds nothing queued, succeeds
    // and gives the full 6.
    library->QueueOut(device, FakeUsbLibrary::Transfer::Failure(CommunicationError::IoError));
    EXPECT_EQ(6, communication->Write(report.data(), report.size(), 2));

    // Both tries fail here, and the result is the code of the last failure, not of the first.
    library->QueueOut(device, FakeUsbLibrary::Transfer::Failure(CommunicationError::Timeout));
    library->QueueOut(device, FakeUsbLibrary::Transfer::Failure(CommunicationError::Pipe));
    EXPECT_EQ(CommunicationError::Pipe, communication->Write(report.data(), report.size(), 2));

    EXPECT_EQ(4u, Transfers().size());
    const auto messages = logger.Messages();
    // Three failures give three messages. A timed-out write is logged, whereas a timed-out read is
    // not, as ReadFailures shows.
    ASSERT_EQ(3u, messages.size());
    EXPECT_EQ(Id() + "Write Input/output error(-1)", messages[0]);
    EXPECT_EQ(Id() + "Write Operation timed out(-7)", messages[1]);
    EXPECT_EQ(Id() + "Write Pipe error(-9)", messages[2]);
}

TEST_F(UsbCommunicationTest, ReadGivesTheModulesReportFromEndpoint81)
{
    const Report request = HexBytes("00 00 03 01 02 03");
    // The write comes first because the module has nothing to send until it is asked; without it
    // the read would time out.
    ASSERT_EQ(6, communication->Write(request.data(), request.size(), 1));
    // Starts with three bytes to show that a read replaces the contents: the size ends at 64, not
    // 67.
    Report data = {1, 2, 3};
    EXPECT_EQ(64, communication->Read(data, 100, 1));
    EXPECT_EQ(64u, data.size());
    EXPECT_EQ(HexBytes("00 00 02 AA 55"), Report(data.begin(), data.begin() + 5));
    EXPECT_EQ(0x81, Transfers().back().endpoint);
    EXPECT_EQ(64, Transfers().back().length);
    EXPECT_EQ(100u, Transfers().back().timeoutMs);
}

// Pieces of one report are collected until it is full; each transfer asks for the rest.
TEST_F(UsbCommunicationTest, ReadCollectsAReportFromPieces)
{
    const Report report = Counting(64);
    library->QueueIn(device, FakeUsbLibrary::Transfer::Bytes(Report(report.begin(), report.begin() + 10)));
    library->QueueIn(device, FakeUsbLibrary::Transfer::Bytes(Report(report.begin() + 10, report.end())));
    Report data;
    EXPECT_EQ(64, communication->Read(data, 100, 1));
    EXPECT_EQ(report, data);
    const auto transfers = Transfers();
    ASSERT_EQ(2u, transfers.size());
    EXPECT_EQ(64, transfers[0].length);
    // 64 less the 10 bytes already received. Both pieces arrive within one try, so a short piece
    // costs none.
    EXPECT_EQ(54, transfers[1].length);
}

TEST_F(UsbCommunicationTest, ReadFailures)
{
    // The cases run one after another on the same connection, so transfers and messages are
    // counted from where the previous case ended.
    const struct
    {
        const char* name;
        // Failures queued before the read. Where there are fewer codes than tries, the remaining
        // transfers reach the silent module and time out: one Pipe with two tries ends in Timeout.
        std::vector<int> codes;
        int tries;
        // The code of the last failed try, or 0 when there was no try at all.
        int result;
        // Only the Pipe failures leave a message; time-outs and a missing device are passed back
        // without one.
        std::vector<std::string> logged;
    } cases[] = {
        // A silent module: every try times out, nothing is logged.
        {"silent", {}, 2, CommunicationError::Timeout, {}},
        {"no tries", {}, 0, 0, {}},
        {"gone", {CommunicationError::NoDevice, CommunicationError::NoDevice}, 2, CommunicationError::NoDevice, {}},
        {"pipe, then time-out", {CommunicationError::Pipe}, 2, CommunicationError::Timeout, {"Read Pipe error(-9)"}},
        {"time-out, then pipe", {CommunicationError::Timeout, CommunicationError::Pipe}, 2, CommunicationError::Pipe,
         {"Read Pipe error(-9)"}},
    };
    for (const auto& c : cases) {
        const std::size_t before = Transfers().size();
        const std::size_t logsBefore = logger.Records().size();
        for (const int code : c.codes)
            library->QueueIn(device, FakeUsbLibrary::Transfer::Failure(code));
        // The 7 must survive, because a failed read may not touch the caller's buffer.
        Report data = {7};
        EXPECT_EQ(c.result, communication->Read(data, 100, c.tries)) << c.name;
        EXPECT_EQ(Report{7}, data) << c.name;
        const auto transfers = Transfers();
        // Even NoDevice does not end the read early: two tries give two transfers. Since no case
        // queues more codes than it has tries, this also means no failure is left over for the
        // next case.
        EXPECT_EQ(static_cast<std::size_t>(c.tries), transfers.size() - before) << c.name;
        for (std::size_t i = before; i < transfers.size(); ++i)
            EXPECT_EQ(100u, transfers[i].timeoutMs) << c.name;
        const auto messages = logger.Messages();
        ASSERT_EQ(c.logged.size(), messages.size() - logsBefore) << c.name;
        for (std::size_t i = 0; i < c.logged.size(); ++i)
            EXPECT_EQ(Id() + c.logged[i], messages[logsBefore + i]) << c.name;
    }
}

// Bytes already received are dropped when the tries run out before the report is full.
TEST_F(UsbCommunicationTest, PartialReportIsDroppedWhenTheTriesRunOut)
{
    // The first transfer brings 10 of 64 bytes and costs no try; the next one times out and uses
    // the only one.
    library->QueueIn(device, FakeUsbLibrary::Transfer::Bytes(Counting(10)));
    Report data = {7};
    EXPECT_EQ(CommunicationError::Timeout, communication->Read(data, 100, 1));
    EXPECT_EQ(Report{7}, data);
}

// Zero-length packets cost no try; a positive time-out ends the read with 0 once it has passed.
TEST_F(UsbCommunicationTest, ZeroLengthPacketsEndWithNothingOnceTheTimeOutHasPassed)
{
    library->SetSilence(device, FakeUsbLibrary::Silence::ZeroLength);
    Report data = {7};
    // Far above the stand-in's 1 ms per empty packet, so that a loaded machine
    // still delivers more than one before the time-out has passed.
    constexpr int TimeoutMs = 50;
    // A steady clock can't be set back during the read. Only the lower bound is checked, since a
    // busy machine may take longer.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, communication->Read(data, TimeoutMs, 1));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(TimeoutMs));
    EXPECT_EQ(Report{7}, data);
    // More than one transfer with a single try proves that the empty packets were not counted as
    // tries.
    EXPECT_GT(Transfers().size(), 1u);
    EXPECT_TRUE(logger.Records().empty());
}

TEST_F(UsbCommunicationTest, ClosedConnectionAnswersMinus2)
{
    // A handle without an opened device. Its connection must answer by itself, without a transfer
    // reaching the library, and must not match a device, not even the one the fixture has open.
    UsbHandle closed(library, nullptr);
    UsbCommunication none(std::move(closed), "none");
    const Report report = Counting(8);
    EXPECT_EQ(CommunicationError::InvalidParam, none.Write(report.data(), report.size(), 1));
    Report data;
    EXPECT_EQ(CommunicationError::InvalidParam, none.Read(data, 100, 1));
    EXPECT_EQ(nullptr, none.GetHandle());
    EXPECT_FALSE(none.IsDevice(device));
    EXPECT_TRUE(Transfers().empty());
}

// A device that left answers -4 until its connection is destroyed; the
// release fails then, so the kernel driver is not re-attached, and the handle is closed.
TEST_F(UsbCommunicationTest, GoneDeviceAnswersMinus4AndIsClosedOnDestruction)
{
    // Unplugged after opening and claiming, so the connection still holds a handle that has to be
    // closed.
    library->Unplug(device);
    const Report report = Counting(8);
    EXPECT_EQ(CommunicationError::NoDevice, communication->Write(report.data(), report.size(), 1));
    Report data;
    EXPECT_EQ(CommunicationError::NoDevice, communication->Read(data, 100, 3));
    // Destroyed here so that the closing calls can be examined; the reset in TearDown then finds
    // nothing to do.
    communication.reset();
    const auto calls = library->CallsOf("m");
    // Guards the index below: size() - 2 on an unsigned size would wrap around if fewer calls had
    // been recorded.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ("release m 0", calls[calls.size() - 2]);
    EXPECT_EQ("close m", calls.back());
}

namespace {

struct CloseCase
{
    const char* name;
    // Decides both whether the interface is really claimed and whether the handle is given number
    // 0 or -1.
    bool claimed;
    bool detached;
    bool gone;
    // The calls expected from closing alone, in order; those made while preparing the case are
    // left out.
    std::vector<std::string> calls;
};

} // namespace

// The order matters to libusb: a kernel driver can't be attached while the interface is still
// claimed, and nothing can be done with a handle after its close. Without a claimed interface
// neither release nor attach is made, even if a driver was detached.
TEST(UsbHandleTest, CloseSequence)
{
    const CloseCase cases[] = {
        {"claimed", true, false, false, {"release d 0", "close d"}},
        {"claimed and detached", true, true, false, {"release d 0", "attach d 0", "close d"}},
        // The release fails on a gone device: no re-attach.
        {"gone", true, true, true, {"release d 0", "close d"}},
        {"not claimed", false, true, false, {"close d"}},
    };
    for (const CloseCase& c : cases) {
        auto library = std::make_shared<FakeUsbLibrary>();
        FakeUsbLibrary::Device script = FakeUsbLibrary::Module("d", "0x0003 BLI");
        script.kernelDriverActive = c.detached ? 1 : 0;
        libusb_device* const device = library->AddDevice(script);
        libusb_device_handle* opened = nullptr;
        ASSERT_EQ(0, library->Open(device, &opened));
        // Detaching comes before claiming, because an interface held by a kernel driver can't be
        // claimed.
        if (c.detached) {
            ASSERT_EQ(0, library->DetachKernelDriver(opened, 0));
        }
        if (c.claimed) {
            ASSERT_EQ(0, library->ClaimInterface(opened, 0));
        }
        // Opening, detaching and claiming are recorded too, so the comparison starts after them.
        const std::size_t before = library->CallsOf("d").size();
        {
            UsbHandle handle(library, opened);
            handle.SetInterface(c.claimed ? 0 : -1);
            handle.SetDetached(c.detached);
            // Unplugged only now, so that the claim above succeeds and it is the release that
            // fails.
            if (c.gone)
                library->Unplug(device);
            handle.Close();
            EXPECT_EQ(nullptr, handle.Get()) << c.name;
            EXPECT_EQ(-1, handle.GetInterface()) << c.name;
            // A second close (here the destructor's) does nothing.
        }
        // Read after the handle's scope has ended, so a repeated release or close by the
        // destructor would show up as an extra call.
        const auto calls = library->CallsOf("d");
        EXPECT_EQ(c.calls, std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()))
            << c.name;
        EXPECT_TRUE(library->Faults().empty()) << c.name;
    }
}

// A handle whose contents were taken over has nothing left to close.
TEST(UsbHandleTest, TakenOverHandleClosesNothing)
{
    auto library = std::make_shared<FakeUsbLibrary>();
    libusb_device* const device = library->AddDevice(FakeUsbLibrary::Module("d", "0x0003 BLI"));
    libusb_device_handle* opened = nullptr;
    ASSERT_EQ(0, library->Open(device, &opened));
    // Held by pointer so that the source can be destroyed while the target still lives.
    auto source = std::make_unique<UsbHandle>(library, opened);
    source->SetInterface(0);
    source->SetDetached(true);
    UsbHandle target(std::move(*source));
    EXPECT_EQ(opened, target.Get());
    EXPECT_EQ(0, target.GetInterface());
    EXPECT_TRUE(target.IsDetached());
    EXPECT_EQ(nullptr, source->Get());
    EXPECT_FALSE(source->IsDetached());
    source.reset();
    // Still one open handle: destroying the source closed nothing, and the target closes it at the
    // end of the test.
    EXPECT_EQ(1, library->OpenHandles());
}
