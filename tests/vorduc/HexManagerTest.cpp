// The Intel-hex reader: the whole-file check, the records, the program range and its CRC.
#include "support/IntelHex.h"
#include "support/SimulatedBootLoader.h"
#include "support/TemporaryFolder.h"

#include "vorduc/BootLoader.h"
#include "vorduc/HexManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Oru::Testing {
namespace {

using DevireController::Vorduc::HexManager;
using ::testing::HasSubstr;

// Drives HexManager with small Intel-hex files written to a temporary folder and compares what it
// loads, rewinds and measures with values worked out by hand. Write turns a list of lines into a
// file, and Verify adds the load and the VerifyFlash call that yields start, length and CRC. A
// load has to succeed before the file can be rewound and its records read. The refusal cases run
// the same fixture over a table of broken files and match the message on standard error.
class HexManagerTest : public ::testing::Test
{
protected:
    std::string Write(const std::vector<std::string>& lines)
    {
        const std::string path = (folder.Path() / "firmware.hex").string();
        WriteLines(path, lines);
        return path;
    }

    struct Range
    {
        unsigned start = 0;
        unsigned length = 0;
        uint16_t crc = 0;
    };
    // Reports a failed load with EXPECT because an ASSERT macro cannot be used in a function that
    // returns a value.
    Range Verify(const std::vector<std::string>& lines)
    {
        Range range;
        EXPECT_TRUE(hex.LoadHexFile(Write(lines)));
        hex.VerifyFlash(&range.start, &range.length, &range.crc);
        return range;
    }

    TemporaryFolder folder{"hex-manager"};
    HexManager hex;
};

// The CRC of the image bytes from the start: 0xFF where no record wrote.
uint16_t ImageCrc(const std::vector<uint8_t>& bytes)
{
    return SimulatedBootLoader::Crc(bytes.data(), bytes.size());
}

TEST_F(HexManagerTest, CountsOneLineMoreThanTheFileHasAndReadsItsRecordsInOrder)
{
    ASSERT_TRUE(hex.LoadHexFile(Write(FirmwareLines(3))));
    EXPECT_EQ(6u, hex.GetTotalLines());
    ASSERT_TRUE(hex.ResetHexFilePointer());
    char record[HexManager::LineCharacters];
    // Seven bytes are a length, two address bytes, a type, two data bytes and a checksum; 21 are
    // the same five around 16 data bytes. The count is of binary bytes, not of characters.
    EXPECT_EQ(7, hex.GetNextHexRecord(record, sizeof record));
    EXPECT_EQ(21, hex.GetNextHexRecord(record, sizeof record));
    EXPECT_EQ(0x10, static_cast<uint8_t>(record[0]));
    EXPECT_EQ(0x78, static_cast<uint8_t>(record[1]));
    EXPECT_EQ(2u, hex.GetCurrentLine());
    // Stepping back also takes the line count back: the same record is read again and the count
    // ends at 2, not 3.
    ASSERT_TRUE(hex.UnreadHexRecord());
    EXPECT_EQ(21, hex.GetNextHexRecord(record, sizeof record));
    EXPECT_EQ(2u, hex.GetCurrentLine());
}

TEST_F(HexManagerTest, ConvertsDigitPairsUpToTheLineEnd)
{
    char text[] = "0A1bFf\r\n99";
    uint8_t bytes[8] = {};
    EXPECT_EQ(3, HexManager::ConvertAsciiToHex(text, bytes));
    EXPECT_EQ(0x0A, bytes[0]);
    EXPECT_EQ(0x1B, bytes[1]);
    EXPECT_EQ(0xFF, bytes[2]);
}

TEST_F(HexManagerTest, ARecordWithoutTheTopBitLandsWhereTheTopBitPutsIt)
{
    // 0x1D00 gives 0x1D000100, and setting bit 31 turns it into 0x9D000100, the address the second
    // file names directly.
    const Range low = Verify({LinearRecord(0x1D00), HexRecord(0, 0x0100, {1, 2, 3, 4}), EndRecord()});
    const Range high = Verify({LinearRecord(0x9D00), HexRecord(0, 0x0100, {1, 2, 3, 4}), EndRecord()});
    EXPECT_EQ(0x9D000100u, low.start);
    EXPECT_EQ(4u, low.length);
    EXPECT_EQ(high.start, low.start);
    EXPECT_EQ(high.crc, low.crc);
    EXPECT_EQ(ImageCrc({1, 2, 3, 4}), low.crc);
}

TEST_F(HexManagerTest, RecordsAboveTheProgramFlashAreLeftOut)
{
    // Only the first four bytes count. The data at 0x9FC00000 and 0xBFC02FF0 neither stretches the
    // range nor fails the load, unlike the addresses outside the image in the refusal table.
    const Range range = Verify({LinearRecord(0x9D00), HexRecord(0, 0x0000, {7, 7, 7, 7}), LinearRecord(0x9FC0),
                                HexRecord(0, 0x0000, {1, 2, 3, 4}), LinearRecord(0xBFC0),
                                HexRecord(0, 0x2FF0, {5, 6, 7, 8}), EndRecord()});
    EXPECT_EQ(0x9D000000u, range.start);
    EXPECT_EQ(4u, range.length);
    EXPECT_EQ(ImageCrc({7, 7, 7, 7}), range.crc);
}

TEST_F(HexManagerTest, ARangeNotEndingOnAWordHasTheEndsRemainderAddedToItsLength)
{
    // From a multiple of 4 up to 14 bytes above it: 14 + 2.
    const Range range = Verify({LinearRecord(0x9D00), HexRecord(0, 0x0010, std::vector<uint8_t>(14, 0x22)),
                                EndRecord()});
    EXPECT_EQ(0x9D000010u, range.start);
    EXPECT_EQ(16u, range.length);
    // The end, 0x9D00001E, is 2 past a word boundary. No record wrote the two bytes this adds, so
    // they enter the CRC as 0xFF.
    std::vector<uint8_t> image(14, 0x22);
    image.resize(16, 0xFF);
    EXPECT_EQ(ImageCrc(image), range.crc);
}

TEST_F(HexManagerTest, AStartInsideAWordIsRoundedDown)
{
    // One byte at 0x9D000013 pulls the start down three bytes to 0x9D000010; the end, 0x9D000014,
    // is already on a word, so the length is 4.
    const Range range = Verify({LinearRecord(0x9D00), HexRecord(0, 0x0013, {1}), EndRecord()});
    EXPECT_EQ(0x9D000010u, range.start);
    EXPECT_EQ(4u, range.length);
    EXPECT_EQ(ImageCrc({0xFF, 0xFF, 0xFF, 1}), range.crc);
}

TEST_F(HexManagerTest, AnEndRecordClearsTheLinearBase)
{
    // After the end record the address 0x0000 lies below the image: refused.
    EXPECT_FALSE(hex.LoadHexFile(Write({LinearRecord(0x9D00), HexRecord(0, 0, {1}), EndRecord(),
                                        HexRecord(0, 0, {2})})));
}

TEST_F(HexManagerTest, ASegmentRecordSetsItsBaseAsTheSegmentTimesSixteenAndClearsTheLinearBase)
{
    ::testing::internal::CaptureStderr();
    // The base becomes 0x1234 * 16 = 0x12340, the offset makes it 0x12350 and the top bit gives
    // 0x80012350. Had the linear base stayed, the message would show an address starting with
    // 0x9D.
    EXPECT_FALSE(hex.LoadHexFile(Write({LinearRecord(0x9D00), SegmentRecord(0x1234), HexRecord(0, 0x0010, {1})})));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("line 3: data at 0x80012350 outside"));
}

TEST_F(HexManagerTest, AFileWithoutDataInTheImageHasAnEmptyRange)
{
    const Range range = Verify({LinearRecord(0x9FC0), HexRecord(0, 0, {1, 2}), EndRecord()});
    EXPECT_EQ(0u, range.start);
    EXPECT_EQ(0u, range.length);
    EXPECT_EQ(0u, range.crc);
}

struct BadFile
{
    const char* name;
    std::vector<std::string> lines;
    const char* message;
};

class HexFileRefusalTest : public HexManagerTest, public ::testing::WithParamInterface<BadFile>
{
};

// Each refusal names the line, so that nothing is erased for a file that cannot be downloaded.
TEST_P(HexFileRefusalTest, RefusesTheFileNamingTheLine)
{
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(hex.LoadHexFile(Write(GetParam().lines)));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(GetParam().message));
    // A refused load leaves no file to rewind, so a caller cannot go on to read records from it.
    EXPECT_FALSE(hex.ResetHexFilePointer());
}

const std::string good = HexRecord(0, 0x7800, {1, 2, 3, 4});

// Length 8 needs 13 bytes with header and checksum and length 2 needs 7, but both records hold 9.
// AcrossTheImageEnd starts at 0x9D4FFFFE and its last byte lands on 0x9D500001, so the end of a
// record is checked too, while the message gives its start. A blank line is refused only when
// records follow it.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, HexFileRefusalTest,
    ::testing::Values(
        BadFile{"NoColon", {LinearRecord(0x9D00), good.substr(1)}, "line 2: no colon"},
        BadFile{"OddDigits", {LinearRecord(0x9D00), good + "0"}, "line 2: an odd number"},
        BadFile{"NotADigit", {LinearRecord(0x9D00), ":04780000010203G4"}, "line 2: a character"},
        BadFile{"LengthAsksForMore", {LinearRecord(0x9D00), ":0878000001020304EE"}, "line 2: a record length"},
        BadFile{"LengthAsksForLess", {LinearRecord(0x9D00), ":0278000001020304EE"}, "line 2: a record length"},
        BadFile{"TooShort", {":0000"}, "line 1: a record length"},
        BadFile{"ShortAddressRecord", {HexRecord(4, 0, {0x9D})}, "line 1: an address record"},
        BadFile{"BelowTheImage", {LinearRecord(0x9C00), good}, "line 2: data at 0x9C007800 outside"},
        BadFile{"AboveTheImage", {LinearRecord(0x9D50), good}, "line 2: data at 0x9D507800 outside"},
        BadFile{"AcrossTheImageEnd",
                {LinearRecord(0x9D4F), HexRecord(0, 0xFFFE, {1, 2, 3, 4})},
                "line 2: data at 0x9D4FFFFE outside"},
        BadFile{"HugeLine", {LinearRecord(0x9D00), ":" + std::string(2000, '0')}, "line 2: longer than"},
        BadFile{"NoRecords", {}, "firmware.hex: no records"},
        BadFile{"BlankLineBeforeRecords", {LinearRecord(0x9D00), "", good}, "line 2: a blank line"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST_F(HexManagerTest, AMissingFileIsRefused)
{
    EXPECT_FALSE(hex.LoadHexFile((folder.Path() / "missing.hex").string()));
}

TEST_F(HexManagerTest, BlankLinesAtTheEndAndCarriageReturnsAreAccepted)
{
    const std::string path = (folder.Path() / "crlf.hex").string();
    {
        // Binary mode keeps each line end as written on every platform, and the inner block closes
        // the file before it is loaded.
        std::ofstream file(path, std::ios::binary);
        file << LinearRecord(0x9D00) << "\r\n" << good << "\r\n" << EndRecord() << "\r\n\r\n";
    }
    ASSERT_TRUE(hex.LoadHexFile(path));
    unsigned start = 0;
    unsigned length = 0;
    uint16_t crc = 0;
    hex.VerifyFlash(&start, &length, &crc);
    EXPECT_EQ(0x9D007800u, start);
    EXPECT_EQ(4u, length);
}

} // namespace
} // namespace Oru::Testing
