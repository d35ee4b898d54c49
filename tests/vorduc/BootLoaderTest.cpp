// Boot-loader frames, exchanges with their resends and faults, and the firmware operations of a module.
#include "ModuleFixture.h"

#include "support/HexBytes.h"
#include "support/IntelHex.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include "vorduc/BootLoader.h"
#include "vorduc/ModuleState.h"
#include "vorduc/Trace.h"

#include <gmock/gmock.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace Oru::Testing {
namespace {

using DevireController::Vorduc::BootLoader;
using DevireController::Vorduc::BootLoaderCommand;
using DevireController::Vorduc::CalculateCrc;
using DevireController::Vorduc::ModuleState;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Bytes = FakeModuleUsb::Bytes;

// A frame is 01, the escaped body and CRC, then 04. The CRC goes low byte first: for the body 01
// it is 0x1021, sent as 21 10. The body's 01 and the CRC's 10 would read as control bytes, so each
// gets a 10 in front.
const Bytes probe = HexBytes("01 10 01 21 10 10 04");
// Body, low byte first throughout: command 04, address 00 78 00 9D for 0x9D007800, length 34 3B 01
// 00 for 80692, and CRC value 00 00. The 04 and the 01 inside it are escaped; 63 1A is the frame's
// own CRC, 0x1A63.
const Bytes applicationCrc = HexBytes("01 10 04 00 78 00 9D 34 3B 10 01 00 00 00 63 1A 04");
const Bytes erase = HexBytes("01 02 42 20 04");
const Bytes jump = HexBytes("01 05 A5 50 04");

TEST(FrameCrcTest, KnownValues)
{
    // The usual check string of the CRC-16 with polynomial 0x1021 and start value 0. That start
    // value is also why empty input yields 0.
    EXPECT_EQ(0x31C3, CalculateCrc("123456789", 9));
    EXPECT_EQ(0, CalculateCrc("", 0));
    // The uint8_t pointer with a 16-bit length selects the other overload, which has to give the
    // same results as the char one.
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(0x31C3, CalculateCrc(digits, uint16_t{9}));
    EXPECT_EQ(0, CalculateCrc(digits, uint16_t{0}));
}

// Every length, so that the several-bytes steps and the rest agree with the plain definition.
TEST(FrameCrcTest, AgreesWithTheBitwiseDefinitionAtEveryLength)
{
    // The fixed seed gives the same bytes in each run, so a length that fails once fails again.
    std::mt19937 random(7);
    std::vector<uint8_t> data(300);
    for (uint8_t& byte : data)
        byte = static_cast<uint8_t>(random());
    for (unsigned length = 0; length <= data.size(); ++length) {
        ASSERT_EQ(SimulatedBootLoader::Crc(data.data(), length),
                  CalculateCrc(reinterpret_cast<const char*>(data.data()), length))
            << length;
        ASSERT_EQ(SimulatedBootLoader::Crc(data.data(), length), CalculateCrc(data.data(), uint16_t(length)))
            << length;
    }
}

using BootLoaderFrameTest = ModuleFixture;

// Each control byte of the body and of its CRC is escaped.
TEST_F(BootLoaderFrameTest, CommandsAreFramedWithTheirCrcAndEscapes)
{
    Module& m = Make();
    // Each command gets an exchange of its own, and the frame is copied out because its buffer is
    // read through the exchange, which ends with the call. EXPECT is used inside since gtest's
    // ASSERT macros need a function returning void.
    const auto frameOf = [&m](BootLoaderCommand command) {
        BootLoader exchange(m);
        EXPECT_TRUE(exchange.SendCommand(command, 3));
        return Bytes(exchange.GetFrame(), exchange.GetFrame() + exchange.GetFrameLength());
    };
    EXPECT_EQ(ToHex(probe), ToHex(frameOf(BootLoaderCommand::READ_BOOT_INFO)));
    EXPECT_EQ(ToHex(erase), ToHex(frameOf(BootLoaderCommand::ERASE_FLASH)));
    EXPECT_EQ(ToHex(jump), ToHex(frameOf(BootLoaderCommand::JMP_TO_APP)));

    BootLoader exchange(m);
    // VerifyCrc builds its request by itself, without a SendCommand before it, and leaves READ_CRC
    // as the last sent command.
    ASSERT_TRUE(exchange.VerifyCrc(0x9D007800, 80692, 0, 2));
    EXPECT_EQ(ToHex(applicationCrc), ToHex(Bytes(exchange.GetFrame(), exchange.GetFrame() + exchange.GetFrameLength())));
    EXPECT_EQ(BootLoaderCommand::READ_CRC, exchange.GetLastSentCommand());
}

// Valid commands run from 1 to 5, so 0 and 6 are the nearest values on either side. PROGRAM_FLASH
// is a valid number but depends on LoadHexFile having been called on the same exchange.
TEST_F(BootLoaderFrameTest, CommandsOutsideTheFiveAreNotBuilt)
{
    BootLoader exchange(Make());
    EXPECT_FALSE(exchange.SendCommand(static_cast<BootLoaderCommand>(0), 1));
    EXPECT_FALSE(exchange.SendCommand(static_cast<BootLoaderCommand>(6), 1));
    // Without a loaded file there are no records to download.
    EXPECT_FALSE(exchange.SendCommand(BootLoaderCommand::PROGRAM_FLASH, 1));
}

// One input for GetPayload, with both byte strings as hex text. The body is compared only for
// valid frames, so rejected ones leave it empty here.
struct PayloadCase
{
    const char* name;
    const char* frame;
    bool valid;
    const char* body;
};

class GetPayloadTest : public ::testing::TestWithParam<PayloadCase>
{
};

TEST_P(GetPayloadTest, UnframesAndChecksTheCrc)
{
    const Bytes frame = HexBytes(GetParam().frame);
    Bytes body;
    // What GetPayload leaves in the body after a refusal is deliberately not checked; callers can
    // rely on it only when the result is true.
    EXPECT_EQ(GetParam().valid, BootLoader::GetPayload(body, frame.data(), static_cast<uint16_t>(frame.size())));
    if (GetParam().valid) {
        EXPECT_EQ(GetParam().body, ToHex(body));
    }
}

// The body keeps its two CRC bytes, so the probe gives 01 21 10 and not just 01. An unescaped 01
// starts over and drops what came before: in 01 05 01 02 42 20 04 the 05 is gone. An end with a
// wrong CRC does not stop the search, so a good frame later in the same data is still found. At
// least one command byte and two CRC bytes are needed between start and end.
INSTANTIATE_TEST_SUITE_P(
    Frames, GetPayloadTest,
    ::testing::Values(PayloadCase{"EscapedProbe", "01 10 01 21 10 10 04", true, "01 21 10"},
                      PayloadCase{"SecondStartRestarts", "01 05 01 02 42 20 04", true, "02 42 20"},
                      PayloadCase{"TrailingBytes", "01 02 42 20 04 00 00 17", true, "02 42 20"},
                      PayloadCase{"WrongCrc", "01 10 01 21 11 04", false, ""},
                      PayloadCase{"WrongCrcByte", "01 10 01 21 10 11 04", false, ""},
                      PayloadCase{"GoodFrameAfterABadEnd", "01 02 42 21 04 01 02 42 20 04", true, "02 42 20"},
                      PayloadCase{"NoStart", "00 02 42 20 04", false, ""},
                      PayloadCase{"TooShort", "01 02 42 04", false, ""},
                      PayloadCase{"OneByteBody", "01 02 04 00 00", false, ""},
                      PayloadCase{"NoEnd", "01 02 42 20 00", false, ""}),
    [](const ::testing::TestParamInfo<PayloadCase>& info) { return info.param.name; });

TEST(BootLoaderNamesTest, NamesAndTraces)
{
    EXPECT_STREQ("", BootLoader::GetName(0));
    EXPECT_STREQ("READ_BOOT_INFO", BootLoader::GetName(1));
    EXPECT_STREQ("JMP_TO_APP", BootLoader::GetName(5));
    EXPECT_STREQ("unknown", BootLoader::GetName(6));
    std::ostringstream trace;
    EXPECT_TRUE(BootLoader::LogFrame(trace, false, applicationCrc.data(), static_cast<unsigned>(applicationCrc.size())));
    EXPECT_EQ("READ_CRC crc 0x1a630x0 at 9d007800 80692 bytes\n", trace.str());
    // Length 4 cuts off the closing 04, and a frame without its end is not logged as one.
    EXPECT_FALSE(BootLoader::LogFrame(trace, false, erase.data(), 4));
}

// A module whose product string says it runs its boot loader, answered by the stand-in's boot loader.
class BootLoaderModuleTest : public ModuleFixture
{
protected:
    // Both settings have to be in place before a module is created, because the Module constructor
    // already exchanges frames with the device.
    void SetUp() override
    {
        ModuleFixture::SetUp();
        usb->productString = "0x0003 boot TLE";
        usb->bootLoader = true;
    }

    // Bring-up sends a probe and a CRC request of its own. Clearing them lets the tests count only
    // the requests caused by the call they make.
    Module& MakeInBootLoader()
    {
        Module& m = Make(ModuleMode::BootLoader);
        EXPECT_EQ(ModuleState::BootLoader, m.GetState());
        usb->boot.ClearRequests();
        return m;
    }

    // These are bodies as the boot loader understood them, without framing, escapes and CRC, so
    // the first byte is the command number.
    std::vector<Bytes> Requests() { return usb->boot.Requests(); }
    std::vector<Bytes> RequestsOf(uint8_t command)
    {
        std::vector<Bytes> found;
        for (const Bytes& request : Requests())
            if (!request.empty() && request[0] == command)
                found.push_back(request);
        return found;
    }

    // The file gets one address record, the given number of 16-byte data records and an end
    // record, so 99 records make 101 lines. Each call writes the same name, so a second call in a
    // test replaces the first file.
    std::string File(unsigned records)
    {
        const std::string path = (folder.Path() / "firmware.hex").string();
        WriteLines(path, FirmwareLines(records));
        return path;
    }

    TemporaryFolder folder{"boot-loader"};
};

TEST_F(BootLoaderModuleTest, BringUpInItsBootLoaderProbesAndReadsTheApplicationCrc)
{
    // Built directly and not through MakeInBootLoader, so that the traffic of bring-up itself can
    // be examined.
    module = std::make_unique<Module>(usb, *usb->Device(), stop, ModuleMode::BootLoader);
    EXPECT_THAT(usb->Sent(), ElementsAre(probe, applicationCrc));
    EXPECT_EQ(ModuleState::BootLoader, module->GetState());
    EXPECT_FALSE(module->IsDisconnected());
    EXPECT_FALSE(usb->jumped);
}

TEST_F(BootLoaderModuleTest, BringUpInNormalModeJumpsToTheApplicationOnceAndLetsTheModuleGo)
{
    module = std::make_unique<Module>(usb, *usb->Device(), stop, ModuleMode::Normal);
    // The same two requests as in boot-loader mode come first; only the jump is added. Afterwards
    // the module counts as disconnected.
    EXPECT_THAT(usb->Sent(), ElementsAre(probe, applicationCrc, jump));
    EXPECT_EQ(ModuleState::LeavingBootLoader, module->GetState());
    EXPECT_TRUE(module->IsDisconnected());
    EXPECT_TRUE(usb->jumped);
}

// Found by its answers: the product string does not say it.
TEST_F(BootLoaderModuleTest, AModuleAnsweringInFramesIsInItsBootLoader)
{
    usb->productString = "";
    module = std::make_unique<Module>(usb, *usb->Device(), stop, ModuleMode::BootLoader);
    EXPECT_EQ(ModuleState::BootLoader, module->GetState());
    // The second request is applicationCrc with its framing, two escapes and trailing 63 1A
    // removed.
    EXPECT_THAT(usb->boot.Requests(), ElementsAre(HexBytes("01"), HexBytes("04 00 78 00 9D 34 3B 01 00 00 00")));
}

TEST_F(BootLoaderModuleTest, AJumpIsNotSentToAModuleStillInItsBootLoaderState)
{
    Module& m = MakeInBootLoader();
    // The call reports success although nothing is sent, so a true result does not prove that a
    // jump went out.
    EXPECT_TRUE(m.SendBootLoader(BootLoaderCommand::JMP_TO_APP, 3));
    EXPECT_TRUE(usb->Sent().empty());
}

TEST_F(BootLoaderModuleTest, AHundredAndOneLinesGoInTenFramesAndLandInTheImage)
{
    Module& m = MakeInBootLoader();
    const std::string file = File(99);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(m.ProgramFirmware(false, file, false));
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("Programming completed\n"));

    const std::vector<Bytes> frames = RequestsOf(3);
    // Eleven records fill a frame: nine frames take 99 of the 101 records and the tenth takes the
    // last data record and the end record.
    ASSERT_EQ(10u, frames.size());
    // With both flags false there is neither an erase nor a CRC request, so downloads are the only
    // traffic.
    EXPECT_EQ(Requests().size(), frames.size());
    // 1 + 7 bytes of the address record, then 21 bytes per data record.
    EXPECT_EQ(1u + 7 + 10 * 21, frames[0].size());
    for (std::size_t i = 1; i < 9; ++i)
        EXPECT_EQ(1u + 11 * 21, frames[i].size()) << i;
    EXPECT_EQ(1u + 21 + 5, frames[9].size());
    // Byte i of record r holds r + i, so a record that is lost, repeated or written to the wrong
    // address shows up as a wrong value.
    for (unsigned r = 0; r < 99; ++r) {
        for (unsigned i = 0; i < 16; ++i)
            ASSERT_EQ(static_cast<uint8_t>(r + i), usb->boot.At(0x9D007800 + 16 * r + i)) << r << ' ' << i;
    }
    // The first byte after the last record still reads as unwritten flash, so nothing was
    // programmed past the end of the file.
    EXPECT_EQ(0xFF, usb->boot.At(0x9D007800 + 16 * 99));
}

TEST_F(BootLoaderModuleTest, VerificationComparesTheModulesCrcWithTheFiles)
{
    Module& m = MakeInBootLoader();
    const std::string file = File(20);
    ASSERT_TRUE(m.ProgramFirmware(false, file, false));

    verbose = true;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(m.VerifyFirmware(file));
    const std::string valid = ::testing::internal::GetCapturedStdout();
    verbose = false;
    EXPECT_THAT(valid, HasSubstr(" valid crc 0x"));

    Bytes image = usb->boot.Image();
    // The image is indexed from 0x9D000000, so this flips one bit in the sixth byte of the
    // firmware. A CRC detects any single-bit change, so the mismatch is certain.
    image[0x7800 + 5] ^= 1;
    usb->boot.LoadImage(image);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(m.VerifyFirmware(file));
    const std::string wrong = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(wrong, HasSubstr(" wrong crc 0x"));
    EXPECT_THAT(wrong, HasSubstr(" expected 0x"));
    EXPECT_THAT(wrong, Not(HasSubstr("valid")));
}

TEST_F(BootLoaderModuleTest, ProgrammingErasesFirstAndVerifiesAfterwards)
{
    Module& m = MakeInBootLoader();
    const std::string file = File(3);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(m.ProgramFirmware(true, file, true));
    ::testing::internal::GetCapturedStdout();
    const std::vector<Bytes> requests = Requests();
    // Three data records with their address and end records are five in all and fit one frame,
    // hence a single download between the two CRC requests. The size is asserted first because the
    // lines below index into the list.
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ(HexBytes("02"), requests[0]);
    EXPECT_EQ(HexBytes("04 00 78 00 9D 34 3B 01 00 00 00"), requests[1]);
    EXPECT_EQ(3, requests[2][0]);
    EXPECT_EQ(4, requests[3][0]);
}

// The firmware stays in place: the file is refused before the erase.
TEST_F(BootLoaderModuleTest, ABadFileIsRefusedBeforeAnythingIsErased)
{
    Module& m = MakeInBootLoader();
    const std::string path = (folder.Path() / "bad.hex").string();
    // The third line announces 0x10 data bytes and then stops, while the two lines before it are
    // well formed. The whole file therefore has to be read before the erase is sent.
    WriteLines(path, {LinearRecord(0x9D00), HexRecord(0, 0x7800, {1, 2}), ":10780000"});
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(m.ProgramFirmware(true, path, true));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(errors, HasSubstr("bad.hex line 3: "));
    EXPECT_THAT(errors, HasSubstr(" Cannot read .hex firmware file"));
    EXPECT_TRUE(usb->Sent().empty());

    // Each module's line ends: several modules' refusals do not run into one line.
    const std::string missing = (folder.Path() / "missing.hex").string();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(m.ProgramFirmware(true, missing, true));
    EXPECT_FALSE(m.ProgramFirmware(true, missing, true));
    const std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStderr());
    // Each refusal prints two lines, the cause and then the module's own message, so two attempts
    // give four.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(missing + ": No such file or directory", lines[0]);
    EXPECT_THAT(lines[1], ::testing::EndsWith(" Cannot read .hex firmware file"));
    EXPECT_EQ(lines[0], lines[2]);
    EXPECT_EQ(lines[1], lines[3]);
    EXPECT_TRUE(usb->Sent().empty());
}

// As specified: an erase counts only when the boot loader reports CRC 0 for the region.
TEST_F(BootLoaderModuleTest, EraseFirmwareErasesAndReadsTheApplicationCrc)
{
    Module& m = MakeInBootLoader();
    EXPECT_FALSE(m.EraseFirmware());
    EXPECT_THAT(usb->Sent(), ElementsAre(erase, applicationCrc));
}

TEST_F(BootLoaderModuleTest, SilenceEndsAfterTheSendsWithTheNoResponseMessage)
{
    Module& m = MakeInBootLoader();
    // More silent answers than the four sends can use up, so no attempt gets a reply.
    usb->boot.SetSilent(100);
    ::testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(m.SendBootLoader(BootLoaderCommand::READ_BOOT_INFO, 4));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(" BootLoader:Error No response from device!\n"));
    // The number passed is the total of sends, not of repeats after the first. Four sends have
    // three gaps of 20 ms, which gives the 60 ms below; only a lower bound is checked, so a slow
    // machine cannot fail the test.
    EXPECT_THAT(usb->Sent(), ElementsAre(probe, probe, probe, probe));
    // Resends follow 20 ms apart on the steady clock.
    EXPECT_GE(elapsed, std::chrono::milliseconds(60));
}

TEST_F(BootLoaderModuleTest, AnAnswerWithAWrongCrcIsIgnoredAndTheCommandSentAgain)
{
    Module& m = MakeInBootLoader();
    // Only the first answer is damaged, so the second send succeeds and the remaining two are not
    // used.
    usb->boot.SetBadCrc(1);
    EXPECT_TRUE(m.SendBootLoader(BootLoaderCommand::READ_BOOT_INFO, 4));
    EXPECT_THAT(usb->Sent(), ElementsAre(probe, probe));
}

TEST_F(BootLoaderModuleTest, AnAnswerToAnotherCommandEndsTheExchangeAsFailed)
{
    Module& m = MakeInBootLoader();
    usb->boot.SetStray(1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(m.SendBootLoader(BootLoaderCommand::READ_BOOT_INFO, 4));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(" BootLoader:Error No response from device!\n"));
    // One send although four were allowed: a well-formed answer to the wrong command ends the
    // exchange at once, unlike a damaged one, which leads to a resend.
    EXPECT_THAT(usb->Sent(), ElementsAre(probe));
}

TEST_F(BootLoaderModuleTest, ACommandWithoutSendsEndsAtOnce)
{
    Module& m = MakeInBootLoader();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(m.SendBootLoader(BootLoaderCommand::READ_BOOT_INFO, 0));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("No response from device!"));
    EXPECT_TRUE(usb->Sent().empty());
}

TEST_F(BootLoaderModuleTest, ADownloadThatBreaksOffReportsItsProgress)
{
    Module& m = MakeInBootLoader();
    const std::string file = File(30);
    // The first frame is answered, the second never.
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    BootLoader exchange(m);
    ASSERT_TRUE(exchange.LoadHexFile(file));
    ASSERT_TRUE(exchange.SendCommand(BootLoaderCommand::PROGRAM_FLASH, 2));
    exchange.TransmitTask();
    usb->boot.SetSilent(100);
    EXPECT_FALSE(m.TransmitBootLoader(exchange));
    int done = 0;
    int total = 0;
    exchange.GetProgress(&done, &total);
    ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("No response from device!"));
    // Two frames of eleven records: progress already includes the second frame, which was sent but
    // never answered.
    EXPECT_EQ(22, done);
    EXPECT_EQ(33, total);
    // The first frame once and the second twice, since the two sends allowed apply to each frame
    // anew.
    EXPECT_EQ(3u, RequestsOf(3).size());
}

// Records full of control bytes double in size when escaped: the frames stay within 1024 bytes.
TEST_F(BootLoaderModuleTest, FramesStopTakingRecordsBeforeTheyWouldPassTheirLimit)
{
    Module& m = MakeInBootLoader();
    std::vector<std::string> lines{LinearRecord(0x9D00)};
    for (unsigned r = 0; r < 6; ++r)
        lines.push_back(HexRecord(0, static_cast<uint16_t>(0x1000 + 255 * r), std::vector<uint8_t>(255, 0x10)));
    lines.push_back(EndRecord());
    const std::string path = (folder.Path() / "escaped.hex").string();
    WriteLines(path, lines);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(m.ProgramFirmware(false, path, false));
    ::testing::internal::GetCapturedStdout();

    std::size_t frameBytes = 0;
    std::size_t longest = 0;
    for (const Bytes& report : usb->Sent()) {
        frameBytes += report.size();
        // A frame may be spread over several reports, so their sizes are added up until one ends
        // in 04. A 04 with a 10 before it is taken as escaped data and does not end the frame.
        if (report.back() == 0x04 && (report.size() < 2 || report[report.size() - 2] != 0x10)) {
            longest = std::max(longest, frameBytes);
            frameBytes = 0;
        }
    }
    EXPECT_LE(longest, 1024u);
    // With eleven records to a frame the eight records would fit in one, so this shows that the
    // byte limit split them.
    EXPECT_GT(RequestsOf(3).size(), 3u);
    for (unsigned i = 0; i < 6 * 255; ++i)
        ASSERT_EQ(0x10, usb->boot.At(0x9D001000 + i)) << i;
}

} // namespace
} // namespace Oru::Testing
