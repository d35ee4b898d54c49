// The module information record of the information reply.
#include "Oru/DevireController/Tessolan/ModuleInfoTessolan.h"

#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Tessolan;
using Oru::Testing::HexBytes;

namespace {
// [04][00][16], type 3, position 14, serial, hardware version, software version 16, 1, 1.
std::vector<uint8_t> Reply(const std::string& serial, const std::string& hardware)
{
    // Three header bytes come first, then the type with its low byte first (03 00 is 3) and the
    // position byte 0E.
    std::vector<uint8_t> reply = HexBytes("04 00 16 03 00 0E");
    std::string serialBytes = serial;
    // Padding to a fixed 11 bytes, and to 5 for the hardware version below, keeps the later fields
    // at their offsets: serial at 6, hardware version at 17, software version at 22.
    serialBytes.resize(11, '\0');
    std::string hardwareBytes = hardware;
    hardwareBytes.resize(5, '\0');
    reply.insert(reply.end(), serialBytes.begin(), serialBytes.end());
    reply.insert(reply.end(), hardwareBytes.begin(), hardwareBytes.end());
    // The version is stored lowest part first, so 16, 1, 1 reads back as 1.1.16.0.
    for (const uint8_t b : {16, 1, 1})
        reply.push_back(b);
    return reply;
}
} // namespace

TEST(ModuleInfoTessolanTest, ReadsTheFieldsOfAReply)
{
    const std::vector<uint8_t> reply = Reply("AB12", "V1.2");
    // 3 header bytes + 2 type + 1 position + 11 serial + 5 hardware + 3 software = 25.
    ASSERT_EQ(25u, reply.size());
    ModuleInfoTessolan info{};
    ASSERT_TRUE(ModuleInfoTessolan::TryRead(reply.data(), reply.size(), info));
    EXPECT_EQ(ModuleType::C_TBar, info.GetType());
    EXPECT_EQ(14, static_cast<int>(info.GetPosition()));
    EXPECT_EQ("AB12", info.GetSerial());
    EXPECT_EQ("V1.2", info.GetHardwareVersion());
    EXPECT_EQ("1.1.16.0", info.GetSoftwareVersion().ToString());
}

// Texts that use every byte have no terminating NUL and must stop at the field's end.
TEST(ModuleInfoTessolanTest, FullSerialAndHardwareVersionUseAllTheirBytes)
{
    const std::vector<uint8_t> reply = Reply("ABCDEFGHIJK", "12345");
    ModuleInfoTessolan info{};
    ASSERT_TRUE(ModuleInfoTessolan::TryRead(reply.data(), reply.size(), info));
    EXPECT_EQ("ABCDEFGHIJK", info.GetSerial());
    EXPECT_EQ("12345", info.GetHardwareVersion());
}

TEST(ModuleInfoTessolanTest, TypeIsLittleEndian)
{
    std::vector<uint8_t> reply = Reply("", "");
    // Both bytes are set because 0xFFFF is the value that reads as None.
    reply[3] = 0xFF;
    reply[4] = 0xFF;
    ModuleInfoTessolan info{};
    ASSERT_TRUE(ModuleInfoTessolan::TryRead(reply.data(), reply.size(), info));
    EXPECT_EQ(ModuleType::None, info.GetType());
    // 05 00 must give 5; read high byte first it would be 0x0500 and match no expected type.
    reply[3] = 0x05;
    reply[4] = 0x00;
    ASSERT_TRUE(ModuleInfoTessolan::TryRead(reply.data(), reply.size(), info));
    EXPECT_EQ(ModuleType::E_10Buttons, info.GetType());
}

TEST(ModuleInfoTessolanTest, OtherReportsAreNoInformationReply)
{
    const std::vector<uint8_t> good = Reply("X", "Y");
    // Copies the good reply and alters one byte, so a rejection can be traced to that byte alone.
    auto changed = [&](std::size_t index, uint8_t value) {
        std::vector<uint8_t> report = good;
        report[index] = value;
        return report;
    };
    // In order: one byte short, another first byte, another second byte, a length byte of 21
    // instead of 22, and no data.
    const std::vector<std::vector<uint8_t>> cases = {
        std::vector<uint8_t>(good.begin(), good.end() - 1), changed(0, 5), changed(1, 1), changed(2, 21), {},
    };
    for (const auto& report : cases) {
        ModuleInfoTessolan info{};
        // A recognizable fill value shows whether a rejected report still wrote to the output; the
        // position byte stands as the sample.
        std::memset(&info, 0x5A, sizeof(info));
        // data() of an empty vector may or may not be null, so null is passed explicitly to pin
        // down that case.
        EXPECT_FALSE(ModuleInfoTessolan::TryRead(report.empty() ? nullptr : report.data(), report.size(), info));
        EXPECT_EQ(0x5A, info.position);
    }
}
