// Bring-up, identification and the transmission rules of one module.
#include "ModuleFixture.h"

#include "vorduc/ModuleState.h"
#include "vorduc/ModuleType.h"

#include <gmock/gmock.h>

#include <sstream>
#include <stdexcept>

namespace Oru::Testing {
namespace {

using DevireController::Vorduc::ModuleState;
using DevireController::Vorduc::ModuleType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using ModuleTest = ModuleFixture;

std::vector<FakeModuleUsb::Bytes> Requests(FakeModuleUsb& usb)
{
    return usb.Sent();
}

TEST_F(ModuleTest, NormalBringUpStopsNotificationsReadsInfoAndSetsTheStartMode)
{
    module = std::make_unique<Module>(usb, *usb->Device(), stop, ModuleMode::Normal);
    EXPECT_THAT(Requests(*usb), ElementsAre(Bytes{6, 3, 2, 0xFF, 0xFF}, Bytes{4, 0, 0}, Bytes{6, 5, 1, 1}));
    EXPECT_EQ(ModuleState::Available, module->GetState());
    EXPECT_EQ(ModuleType::C_TBar, module->GetType());
}

TEST_F(ModuleTest, AJogModuleHasItsBrakeReleasedBeforeTheStartMode)
{
    usb->infoType = 4;
    module = std::make_unique<Module>(usb, *usb->Device(), stop, ModuleMode::Normal);
    EXPECT_THAT(Requests(*usb),
                ElementsAre(Bytes{6, 3, 2, 0xFF, 0xFF}, Bytes{4, 0, 0}, Bytes{8, 0, 0}, Bytes{6, 5, 1, 1}));
}

TEST_F(ModuleTest, TestModeSendsTheFirstTwoRequestsOnly)
{
    module = std::make_unique<Module>(usb, *usb->Device(), stop, ModuleMode::Test);
    EXPECT_THAT(Requests(*usb), ElementsAre(Bytes{6, 3, 2, 0xFF, 0xFF}, Bytes{4, 0, 0}));
    EXPECT_EQ(ModuleState::Testing, module->GetState());
}

struct ProductCase
{
    const char* text;
    bool accepted;
    ModuleState state;
    int type;
    int position;
};

class ProductStringTest : public ModuleFixture, public ::testing::WithParamInterface<ProductCase>
{
};

TEST_P(ProductStringTest, IdentifiesTheModule)
{
    Module& m = Make();
    const ProductCase& c = GetParam();
    const ModuleState before = m.GetState();
    EXPECT_EQ(c.accepted, m.SetInfo(std::string(c.text)));
    if (c.accepted) {
        EXPECT_EQ(c.state, m.GetState());
        EXPECT_EQ(c.type, m.GetInfo().type & 0xFF);
        EXPECT_EQ(c.position, static_cast<int>(m.GetInfo().position));
    } else {
        EXPECT_EQ(before, m.GetState());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ProductStringTest,
                         ::testing::Values(ProductCase{"0x0003 TLE", true, ModuleState::Available, 3, 12},
                                           ProductCase{"0x0003 boot BRI", true, ModuleState::BootLoader, 3, 2},
                                           ProductCase{"0X0003 TLE", false, ModuleState::Unknown, 0, 0},
                                           ProductCase{"", false, ModuleState::Unknown, 0, 0}));

TEST_F(ModuleTest, AShortProductStringThrowsAndLeavesNoHandleOpen)
{
    usb->productString = "0x003";
    EXPECT_THROW(Make(), std::out_of_range);
    EXPECT_EQ(0, usb->OpenHandles());
}

TEST_F(ModuleTest, ABootProductStringWithoutLettersIsABootLoaderOfNoType)
{
    Module& m = Make();
    EXPECT_FALSE(m.SetInfo(std::string("0x0003 boot ")));
    EXPECT_EQ(ModuleState::BootLoader, m.GetState());
}

TEST_F(ModuleTest, ARefusedClaimIsReportedAndClosesTheHandle)
{
    usb->claimResult = LIBUSB_ERROR_BUSY;
    ::testing::internal::CaptureStdout();
    try {
        Make();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ("Cannot claim interface device " + std::to_string(reinterpret_cast<uintptr_t>(usb->Device())),
                  e.what());
    }
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("claim interface device"));
    EXPECT_EQ(0, usb->OpenHandles());
}

TEST_F(ModuleTest, FailedOpensAndForeignDevicesAreRefused)
{
    usb->openResult = LIBUSB_ERROR_ACCESS;
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(Make(), std::runtime_error);
    ::testing::internal::GetCapturedStdout();
    usb->openResult = 0;
    usb->vendor = 0x1234;
    try {
        Make();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Wrong device vendor/product", e.what());
    }
    EXPECT_EQ(0, usb->OpenHandles());
}

TEST_F(ModuleTest, DestroyingTheModuleClosesItsHandle)
{
    Make();
    EXPECT_EQ(1, usb->OpenHandles());
    module.reset();
    EXPECT_EQ(0, usb->OpenHandles());
}

TEST_F(ModuleTest, ZeroRetriesStillSendAndReadOnce)
{
    Module& m = Make();
    usb->autoAnswer = false;
    const uint8_t request[] = {6, 4, 0};
    Bytes reply;
    const int reads = usb->ReadCount();
    ::testing::internal::CaptureStdout();
    const int single = m.SendAndLogAck(request, 3, reply, 0, 0);
    const int sends = usb->SendCount();
    const int singleReads = usb->ReadCount() - reads;
    usb->ClearSent();
    const int multiple = m.MultipleSendAndLogAck(request, 3, reply, 0, 0);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(LIBUSB_ERROR_TIMEOUT, single);
    EXPECT_EQ(1, sends);
    EXPECT_EQ(1, singleReads);
    EXPECT_EQ(LIBUSB_ERROR_TIMEOUT, multiple);
    EXPECT_EQ(1, usb->SendCount());
    EXPECT_EQ(2, usb->ReadCount() - reads);
    EXPECT_THAT(output, HasSubstr(" failed after 1 retries "));
}

TEST_F(ModuleTest, ANotificationWhileWaitingReachesTheHandlerAndIsNoAnswer)
{
    Module& m = Make();
    usb->autoAnswer = false;
    m.OnKeyNotification(FakeModuleUsb::Notification(1));
    int lever = -1;
    m._onLever = [&](Module&, uint8_t value) { lever = value; };
    usb->Queue(FakeModuleUsb::Notification(2, 77));
    const uint8_t request[] = {6, 4, 0};
    Bytes reply;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0, m.SendAndLogAck(request, 3, reply, 1, 0));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(77, lever);

    usb->Queue(FakeModuleUsb::Notification(3, 78));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0, m.MultipleSendAndLogAck(request, 3, reply, 1, 0));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(78, lever);
}

TEST_F(ModuleTest, SuccessReturnsTheBytesSentAndLeavesTheAnswer)
{
    Module& m = Make();
    const uint8_t request[] = {6, 4, 0};
    Bytes reply;
    EXPECT_EQ(3, m.SendAndLogAck(request, 3, reply, 5, 0));
    EXPECT_EQ(FakeModuleUsb::Ack(6, 4), reply);
    EXPECT_EQ(3, m.MultipleSendAndLogAck(request, 3, reply, 5, 0));
    EXPECT_EQ(FakeModuleUsb::Ack(6, 4), reply);
}

TEST_F(ModuleTest, ALengthByteOf200GivesAWholeReport)
{
    Module& m = Make();
    usb->Queue(Bytes{5, 3, 200});
    Bytes reply;
    EXPECT_EQ(64, m.ReadData(reply, 100, 1, true));
    EXPECT_EQ(64u, reply.size());
}

TEST_F(ModuleTest, NothingToSendMakesNoTransfer)
{
    Module& m = Make();
    const uint8_t request[] = {6, 4, 0};
    EXPECT_EQ(0, m.SendData(request, 0, 5, true));
    EXPECT_EQ(0, m.SendData(request, 3, 0, true));
    EXPECT_EQ(0, usb->SendCount());
}

TEST_F(ModuleTest, FailedSendsAreRetriedUntilTheCountIsUsed)
{
    Module& m = Make();
    usb->FailSends(LIBUSB_ERROR_PIPE, 2);
    const uint8_t request[] = {6, 4, 0};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(3, m.SendData(request, 3, 3, true));
    usb->FailSends(LIBUSB_ERROR_PIPE, 2);
    EXPECT_EQ(LIBUSB_ERROR_PIPE, m.SendData(request, 3, 2, true));
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("code:-9"));
}

// Catches an exchange that reads its answer through a handle swapped away after its request.
TEST_F(ModuleTest, AHandleSwappedAfterTheRequestIsNotReadFrom)
{
    Module& m = Make();
    const uint8_t request[] = {6, 4, 0};
    Bytes reply;
    for (const bool multiple : {false, true}) {
        SCOPED_TRACE(multiple);
        libusb_device_handle* raw = nullptr;
        ASSERT_EQ(0, usb->Open(usb->Device(), &raw));
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(m.Connect(DevireController::Vorduc::UsbHandle(usb, raw), 5));
        ::testing::internal::GetCapturedStderr();
        usb->afterSend = [&m] { m.Disconnect(); };
        const int reads = usb->ReadCount();
        ::testing::internal::CaptureStdout();
        const int result = multiple ? m.MultipleSendAndLogAck(request, 3, reply, 0xFFFFFFFF, 0)
                                    : m.SendAndLogAck(request, 3, reply, 0xFFFFFFFF, 0);
        ::testing::internal::GetCapturedStdout();
        usb->afterSend = nullptr;
        EXPECT_EQ(LIBUSB_ERROR_INVALID_PARAM, result);
        EXPECT_EQ(reads, usb->ReadCount());
        EXPECT_EQ(0, usb->OpenHandles());
    }
}

TEST_F(ModuleTest, AGoneDeviceEndsTheEndlessRetryLoops)
{
    Module& m = Make();
    usb->SetGone(true);
    const uint8_t request[] = {6, 4, 0};
    Bytes reply;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(LIBUSB_ERROR_NO_DEVICE, m.SendData(request, 3, -1, true));
    EXPECT_EQ(LIBUSB_ERROR_NO_DEVICE, m.SendAndLogAck(request, 3, reply, 0xFFFFFFFF, 0));
    EXPECT_EQ(LIBUSB_ERROR_NO_DEVICE, m.MultipleSendAndLogAck(request, 3, reply, 0xFFFFFFFF, 0));
    ::testing::internal::GetCapturedStdout();
}

TEST_F(ModuleTest, ADisconnectedModuleSendsNothingAndReconnects)
{
    Module& m = Make();
    m.Disconnect();
    EXPECT_TRUE(m.IsDisconnected());
    EXPECT_EQ(0, usb->OpenHandles());
    const uint8_t request[] = {6, 4, 0};
    EXPECT_EQ(LIBUSB_ERROR_INVALID_PARAM, m.SendData(request, 3, 1, true));
    std::ostringstream id;
    m.LogId(id);
    EXPECT_EQ("0 C TLE", id.str());

    libusb_device_handle* raw = nullptr;
    ASSERT_EQ(0, usb->Open(usb->Device(), &raw));
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(m.Connect(DevireController::Vorduc::UsbHandle(usb, raw), 5));
    EXPECT_EQ("connected\n", ::testing::internal::GetCapturedStderr());
    EXPECT_FALSE(m.IsDisconnected());
}

TEST_F(ModuleTest, ZeroLengthPacketsCountAsAttempts)
{
    Module& m = Make();
    usb->QueueZeroLength();
    usb->QueueZeroLength();
    Bytes reply;
    EXPECT_EQ(0, m.ReadData(reply, 100, 2, true));
}

TEST_F(ModuleTest, CheckBufferRefusesPacketsThatDoNotFit)
{
    const uint8_t small[] = {1, 0};
    const uint8_t big[] = {1, 0, 5, 0};
    EXPECT_THROW(Module::CheckBuffer(small, 2), std::runtime_error);
    try {
        Module::CheckBuffer(big, 4);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("message packet 5 bigger than buffer 4", e.what());
    }
    EXPECT_NO_THROW(Module::CheckBuffer(big, 6));
}

TEST(ModuleTables, IconSlotsOfKeys)
{
    using M = DevireController::Vorduc::Module;
    EXPECT_EQ(-1, M::GetIconIndexForKey(ModuleType::A_10Buttons, 7));
    EXPECT_EQ(0, M::GetIconIndexForKey(ModuleType::A_10Buttons, 8));
    EXPECT_EQ(2, M::GetIconIndexForKey(ModuleType::A_10Buttons, 9));
    EXPECT_EQ(9, M::GetIconIndexForKey(ModuleType::A_10Buttons, 17));
    EXPECT_EQ(-1, M::GetIconIndexForKey(ModuleType::A_10Buttons, 18));
    EXPECT_EQ(8, M::GetIconIndexForKey(ModuleType::C_TBar, 4));
    EXPECT_EQ(-1, M::GetIconIndexForKey(ModuleType::G_10Buttons, 8));
    EXPECT_EQ(14, M::GetIconsCount(ModuleType::B_7Buttons));
    EXPECT_EQ(0, M::GetIconsCount(ModuleType::All));
    EXPECT_EQ(18, M::GetKeysCount(ModuleType::G_10Buttons));
}

TEST_F(ModuleTest, InfoLineNamesIdentityFirmwareAndState)
{
    Module& m = Make();
    std::ostringstream line;
    m.LogInfo(line);
    EXPECT_THAT(line.str(), HasSubstr(" C TLE firmware 1.2.3 hardware HW001 C_TBar "));
    EXPECT_THAT(line.str(), HasSubstr(" SERIAL00001 in Testing state"));
}

} // namespace
} // namespace Oru::Testing
