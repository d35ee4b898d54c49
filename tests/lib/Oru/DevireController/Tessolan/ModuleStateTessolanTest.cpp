// The status notification read as a record.
#include "Oru/DevireController/Tessolan/ModuleStateTessolan.h"

#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Oru::DevireController;
using namespace Oru::DevireController::Tessolan;
namespace Exception = Oru::Wy::Core::Exception;

namespace {
std::vector<uint8_t> Notification()
{
    std::vector<uint8_t> report(64, 0);
    report[0] = 0x81;
    report[1] = 4;
    report[2] = 61;
    report[3] = 6;
    return report;
}
} // namespace

TEST(ModuleStateTessolanTest, FieldsLieAtTheirOffsets)
{
    std::vector<uint8_t> report = Notification();
    report[4] = 1;
    report[5] = 2;
    report[35] = 4;
    report[36] = 200;
    report[37] = 0x01;
    report[38] = 0x03;
    report[39] = 0x34;
    report[40] = 0x12;
    report[41] = 0xEE;
    ModuleStateTessolan state{};
    ASSERT_TRUE(ModuleStateTessolan::TryRead(report.data(), report.size(), state));
    EXPECT_EQ(ModuleType::D_Jog, state.GetType());
    EXPECT_EQ(6, static_cast<int>(state.GetPosition()));
    EXPECT_EQ(1, state.GetKeyState(0));
    EXPECT_EQ(2, state.GetKeyState(1));
    EXPECT_EQ(0, state.GetKeyState(2));
    EXPECT_EQ(4, state.GetKeyState(31));
    EXPECT_EQ(200, state.GetLever());
    EXPECT_EQ(1, state.GetDial());
    EXPECT_TRUE(state.IsBrakeOn());
    EXPECT_EQ(0x1234, state.GetTicket());
    EXPECT_THROW(state.GetKeyState(32), Exception::PreCondition);
}

TEST(ModuleStateTessolanTest, DialIsSignedAndOnlyBitZeroIsTheBrake)
{
    const struct
    {
        uint8_t dial;
        int steps;
        uint8_t brake;
        bool on;
    } cases[] = {
        {0xFF, -1, 0x00, false}, {0x01, 1, 0x01, true}, {0x80, -128, 0x02, false},
        {0x7F, 127, 0xFF, true}, {0x00, 0, 0xFE, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> report = Notification();
        report[37] = c.dial;
        report[38] = c.brake;
        ModuleStateTessolan state{};
        ASSERT_TRUE(ModuleStateTessolan::TryRead(report.data(), report.size(), state));
        EXPECT_EQ(c.steps, state.GetDial()) << int(c.dial);
        EXPECT_EQ(c.on, state.IsBrakeOn()) << int(c.brake);
    }
}

TEST(ModuleStateTessolanTest, OnlyNotificationsAreRead)
{
    std::vector<uint8_t> wrongLength = Notification();
    wrongLength[2] = 60;
    std::vector<uint8_t> shorter = Notification();
    shorter.pop_back();
    for (const auto& report : {wrongLength, shorter}) {
        ModuleStateTessolan state{};
        state.ticket[0] = 7;
        EXPECT_FALSE(ModuleStateTessolan::TryRead(report.data(), report.size(), state));
        EXPECT_EQ(7, state.ticket[0]);
    }
}
