// Packet and array dumps of the traces.
#include "vorduc/Log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using Oru::DevireController::Vorduc::Log;

namespace {

// A 64-byte report that starts with the given bytes.
std::vector<uint8_t> Report(std::vector<uint8_t> bytes)
{
    bytes.resize(64, 0);
    return bytes;
}

} // namespace

// Catches a wrong order of the ack checks and a byte printed as a character.
TEST(LogTest, LogAck)
{
    const struct
    {
        std::vector<uint8_t> packet;
        std::size_t size;
        const char* text;
    } cases[] = {
        {{0x01, 0x00, 0x02, 0xAA, 0x55}, 5, "ack"},
        {{0x01, 0x00, 0x01, 0xAA, 0x55}, 5, "ack length should be 2 1"},
        {{0x01, 0x00, 0x02, 0xAA}, 4, "ack too small"},
        {{0x01, 0x00, 0x02, 0xAA, 0x54}, 5, "unknown"},
        {{0x01, 0x00, 0x41, 0xAA, 0x55}, 5, "ack length should be 2 65"},
    };
    for (const auto& c : cases) {
        std::ostringstream os;
        Log::LogAck(os, c.packet.data(), c.size);
        EXPECT_EQ(c.text, os.str());
    }
}

// Catches the packet line's fields in the wrong order, and acks or notifications dumped as packets.
TEST(LogTest, LowLogPackets)
{
    const struct
    {
        const char* name;
        bool reply;
        std::vector<uint8_t> packet;
        const char* text;
    } cases[] = {
        {"ack answer", true, {0x05, 0x00, 0x02, 0xAA, 0x55}, "ack 5/0"},
        {"sent", false, {0x06, 0x04, 0x00}, " cmd 6/4 0 bytes: \n"},
        {"sent with data", false, {0x02, 0x01, 0x03, 0x01, 0xAB, 0x0F}, " cmd 2/1 3 bytes: 01 AB 0F \n"},
        {"sent ack-like", false, {0x05, 0x00, 0x02, 0xAA, 0x55}, " cmd 5/0 2 bytes: AA 55 \n"},
        {"notification", true, {0x81, 0x00, 0x04, 0x01, 0x02}, ""},
        {"state answer", true, {0x04, 0x00, 0x02, 0xAA, 0x55}, " cmd 4/0 2 bytes: AA 55 \n"},
        {"flash read answer", true, {0x05, 0x03, 0x01, 0x7F}, " cmd 5/3 1 bytes: 7F \n"},
        {"unknown command", true, {0x09, 0x02, 0x02, 0xFF, 0x00},
         " unknown command 9\n cmd 9/2 2 bytes: FF 00 \n"},
        {"unknown sub command", true, {0x03, 0x07, 0x02, 0x00, 0xFF},
         " unknown sub command 7\n cmd 3/7 2 bytes: 00 FF \n"},
        {"both unknown", true, {0x03, 0x07, 0x02, 0xFF, 0xFF},
         " unknown command 3\n unknown sub command 7\n cmd 3/7 2 bytes: FF FF \n"},
        {"other answer", true, {0x02, 0x00, 0x01, 0x10}, " cmd 2/0 1 bytes: 10 \n"},
    };
    for (const auto& c : cases) {
        const auto report = Report(c.packet);
        std::ostringstream os;
        Log::LowLog(os, c.reply, report.data());
        EXPECT_EQ(c.text, os.str()) << c.name;
    }
}

// Catches a vector form that reads past a short vector or lets an oversized length through.
TEST(LogTest, LowLogVectorChecksTheBuffer)
{
    std::ostringstream os;
    Log::LowLog(os, false, std::vector<uint8_t>{0x06, 0x04, 0x00});
    Log::LowLog(os, false, std::vector<uint8_t>{0x06, 0x04, 0x02, 0x01});
    EXPECT_EQ(" cmd 6/4 0 bytes: \n cmd 6/4 2 bytes: 01 00 \n", os.str());
    const auto What = [&](const std::vector<uint8_t>& packet) {
        try {
            Log::LowLog(os, true, packet);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ("buffer too small 2 should at least contain 3", What({0x06, 0x04}));
    EXPECT_EQ("message packet 3 bigger than buffer 3", What({0x06, 0x04, 0x03}));
}

// Catches hexadecimal output leaking into the numbers written after a dump, and a changed width or fill.
TEST(LogTest, HexDumpsRestoreTheStream)
{
    const uint8_t bytes[] = {0x01, 0xAB};
    std::ostringstream os;
    os.fill('*');
    Log::LogHexArray(os, bytes, 2) << 171;
    EXPECT_EQ("01 AB 171", os.str());
    EXPECT_EQ('*', os.fill());
    EXPECT_EQ(0, os.width());

    std::ostringstream empty;
    empty.width(7);
    Log::LogHexArray(empty, bytes, 0);
    EXPECT_EQ("", empty.str());
    EXPECT_EQ(7, empty.width());
    EXPECT_EQ(' ', empty.fill());
    empty.width(0);
    empty << 255;
    EXPECT_EQ("255", empty.str());
}

// Catches colour columns padded with zeros or written in hexadecimal.
TEST(LogTest, LogRgbArray)
{
    const uint8_t colours[] = {40, 0, 255, 1, 2, 3};
    std::ostringstream os;
    Log::LogRgbArray(os, colours, 2) << 12;
    EXPECT_EQ("  0x2800FF rgb( 40,   0, 255)\n  0x010203 rgb(  1,   2,   3)\n12", os.str());
}

// Catches separators doubled or missing at the ends.
TEST(LogTest, DecimalArrays)
{
    const uint16_t values[] = {1, 2, 3, 65535};
    const uint8_t bytes[] = {7, 200, 0};
    std::ostringstream os;
    Log::LogShortArray(os, values, 4) << '|';
    Log::LogShortArray(os, values, 0) << '|';
    Log::LogArray(os, bytes, 3) << '|';
    Log::LogArray(os, bytes, 0) << '|';
    EXPECT_EQ("1 2 3 65535 ||7 200 0||", os.str());
}
