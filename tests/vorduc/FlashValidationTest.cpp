// The flash validation's range, test patterns, OLED display of a sector, times and a stopped run.
#include "FakeModuleBus.h"

#include "support/HexBytes.h"

#include "vorduc/Crc.h"
#include "vorduc/FlashValidation.h"
#include "vorduc/Module.h"
#include "vorduc/ModuleService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <vector>

namespace Oru::Testing {
namespace {

using DevireController::Vorduc::FlashValidation;
using DevireController::Vorduc::Module;
using DevireController::Vorduc::ModuleMode;
using DevireController::Vorduc::ModuleService;
using DevireController::Vorduc::ModuleType;
using ::testing::ElementsAre;
using Bytes = FakeModuleUsb::Bytes;

class FlashValidationTest : public ::testing::Test
{
protected:
    void SetUp() override { Module::pauses = false; }
    void TearDown() override
    {
        // The flag is set before the service is destroyed, so that work still watching it can end.
        stop = true;
        service.reset();
        Module::pauses = true;
    }

    // The service with the bus's modules discovered in test mode, their bring-up traffic dropped.
    ModuleService& Discover()
    {
        service = std::make_unique<ModuleService>(stop, bus);
        ::testing::internal::CaptureStdout();
        // Discovery output is captured and dropped here. Googletest allows one stdout capture at a
        // time, so this one must end before a test starts its own.
        service->Discover(ModuleMode::Test);
        ::testing::internal::GetCapturedStdout();
        for (const auto& module : modules)
            module->ClearSent();
        return *service;
    }

    // Call before Discover. The tests expect GetModules() to follow the order of adding.
    std::shared_ptr<FakeModuleUsb> Add(ModuleType type)
    {
        modules.push_back(bus->Add(type));
        return modules.back();
    }

    std::shared_ptr<FakeModuleBus> bus = std::make_shared<FakeModuleBus>();
    std::vector<std::shared_ptr<FakeModuleUsb>> modules;
    // Has to outlive the validations: they see a change made after their construction, which the
    // stopped run relies on.
    std::atomic<bool> stop{false};
    // Declared last and so destroyed first, should TearDown not have reset it already.
    std::unique_ptr<ModuleService> service;
};

struct RangeCase
{
    // Plain int, so that a case can pass values outside the flash, such as 300.
    int first;
    int last;
    uint16_t expectedFirst;
    uint16_t expectedLast;
};

class FlashValidationRangeTest : public FlashValidationTest, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(FlashValidationRangeTest, TheConstructorKeepsTheRangeWithinTheFlash)
{
    FlashValidation validation(Discover(), stop, GetParam().first, GetParam().last);
    EXPECT_EQ(GetParam().expectedFirst, validation._first);
    EXPECT_EQ(GetParam().expectedLast, validation._last);
}

// 0 is raised to 1 and 300 lowered to 256. A last sector below the first is raised to it, so 9 and
// 3 become 9 and 9. The other two ranges stay as they are, which shows that both 1 and 256 are
// allowed.
INSTANTIATE_TEST_SUITE_P(Ranges, FlashValidationRangeTest,
                         ::testing::Values(RangeCase{0, 300, 1, 256}, RangeCase{9, 3, 9, 9},
                                           RangeCase{2, 255, 2, 255}, RangeCase{1, 256, 1, 256}));

TEST_F(FlashValidationTest, PatternsAndTheirCrcs)
{
    FlashValidation validation(Discover(), stop, 2, 5);
    EXPECT_EQ(0x6000, FlashValidation::GetEmptyCrc());
    EXPECT_EQ(4096u, FlashValidation::GetEmpty().size());
    // Before the first Set call there is no pattern at all, not an empty sector.
    EXPECT_TRUE(validation.GetData().empty());

    validation.SetGradientData();
    const std::vector<uint8_t>& gradient = validation.GetData();
    ASSERT_EQ(4096u, gradient.size());
    // The three points fit sixteen steps of 256 bytes, each 17 higher than the last: index 256
    // starts step 1 with 17, and index 4095 lies in step 15 with 15 * 17 = 255.
    EXPECT_EQ(0, gradient[255]);
    EXPECT_EQ(17, gradient[256]);
    EXPECT_EQ(255, gradient[4095]);
    EXPECT_EQ(crc_continouscalc(0, gradient.data(), 4096), validation.GetCrc());

    const uint8_t bytes[] = {1, 2, 3};
    validation.SetData(bytes, 3);
    // Short data keeps its length, and the CRC covers those three bytes without padding.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), validation.GetData());
    EXPECT_EQ(crc_continouscalc(0, bytes, 3), validation.GetCrc());
    const std::vector<uint8_t> many(5000, 9);
    validation.SetData(many.data(), 5000);
    // Longer data is cut to one sector.
    EXPECT_EQ(4096u, validation.GetData().size());

    validation.SetRandomData(10, 12);
    // Both limits are allowed values. ASSERT stops at the first wrong byte instead of reporting up
    // to 4096, and the int cast prints it as a number.
    for (const uint8_t byte : validation.GetData())
        ASSERT_TRUE(byte >= 10 && byte <= 12) << int(byte);
    EXPECT_EQ(crc_continouscalc(0, validation.GetData().data(), 4096), validation.GetCrc());
}

// Ten icons of the sector's tenth, after a full screen 0 and a Clear; none for a sector past the icons.
TEST_F(FlashValidationTest, DisplayIconsShowsTheIconsOfTheSectorsTenth)
{
    const auto tbar = Add(ModuleType::C_TBar);
    const auto jog = Add(ModuleType::D_Jog);
    FlashValidation validation(Discover(), stop, 2, 5);
    Module& first = *service->GetModules().at(0);
    Module& second = *service->GetModules().at(1);

    validation.DisplayIcons(first, 37);
    // Sector 37 starts at icon 3. The 40 announces the bytes that follow: ten icons of two bytes,
    // low byte first, fill 20 of them.
    Bytes icons{1, 5, 40};
    for (uint16_t icon = 3; icon <= 12; ++icon) {
        icons.push_back(static_cast<uint8_t>(icon));
        icons.push_back(0);
    }
    // Pads with zeros to the three header bytes plus 40.
    icons.resize(43, 0);
    EXPECT_THAT(tbar->Sent(), ElementsAre(Bytes{1, 0, 1, 0}, Bytes{1, 7, 2, 0}, icons));

    tbar->ClearSent();
    // None of these may send anything: 246 lies past the icons, 1 has no icons either, and the jog
    // gets none even for sector 37, which worked on the T-bar.
    validation.DisplayIcons(first, 246);
    validation.DisplayIcons(first, 1);
    validation.DisplayIcons(second, 37);
    EXPECT_TRUE(tbar->Sent().empty());
    EXPECT_TRUE(jog->Sent().empty());

    validation.Display(first, 250);
    validation.DisplayScreen(first, 7);
    EXPECT_THAT(tbar->Sent(), ElementsAre(Bytes{1, 0, 1, 1}, Bytes{1, 0, 1, 0}));
}

TEST_F(FlashValidationTest, PrintTimeWritesTheTimeOfDayWithNanoseconds)
{
    FlashValidation validation(Discover(), stop, 2, 5);
    timespec time{};
    // One whole day plus 03:04:05. The day must drop out of the text, and 6007 ns must be padded
    // to nine digits.
    time.tv_sec = 86400 + 3 * 3600 + 4 * 60 + 5;
    time.tv_nsec = 6007;
    ::testing::internal::CaptureStdout();
    validation.PrintTime(time);
    EXPECT_EQ("Time: 03:04:05.000006007 UTC\n", ::testing::internal::GetCapturedStdout());
    ::testing::internal::CaptureStdout();
    // The current time cannot be known in advance, so only the format is checked.
    validation.PrintTime();
    EXPECT_THAT(::testing::internal::GetCapturedStdout(),
                ::testing::MatchesRegex("Time: [0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\.[0-9]{9} UTC\n"));
}

TEST_F(FlashValidationTest, WithTheStopFlagSetARunOnlyShowsScreenZeroAndFinishes)
{
    const auto keys = Add(ModuleType::A_10Buttons);
    const auto jog = Add(ModuleType::D_Jog);
    FlashValidation validation(Discover(), stop, 2, 5);
    // Set after the construction, so the run has to look at the flag itself and not at an earlier
    // copy.
    stop = true;
    ::testing::internal::CaptureStdout();
    validation.Run();
    EXPECT_EQ("finished\n", ::testing::internal::GetCapturedStdout());
    EXPECT_THAT(keys->Sent(), ElementsAre(Bytes{1, 0, 1, 0}));
    EXPECT_TRUE(jog->Sent().empty());
    EXPECT_FALSE(validation.IsRunning());
}

// The count is one byte: a range of 256 sectors goes out as 255 and 1, not as 0.
TEST_F(FlashValidationTest, AnEraseOfMoreThan255SectorsGoesOutInRequestsOfAtMost255)
{
    // modelFlash is off for this module, so erases are acknowledged whatever sectors they name,
    // even past its sixteen.
    const auto keys = Add(ModuleType::A_10Buttons);
    FlashValidation validation(Discover(), stop, 1, 256);
    ::testing::internal::CaptureStdout();
    validation.Erase(*service->GetModules().at(0));
    const std::string out = ::testing::internal::GetCapturedStdout();
    std::vector<Bytes> erases;
    // Picks out the erase requests, so other traffic during the erase does not matter.
    for (const Bytes& request : keys->Sent())
        if (request.size() >= 2 && request[0] == 5 && request[1] == 1)
            erases.push_back(request);
    // The start sector goes low byte first, then the count. The first request covers 1 to 255, and
    // the second starts at 1 + 255 = 256, sent as 0, 1, with one sector left.
    EXPECT_THAT(erases, ElementsAre(Bytes{5, 1, 3, 1, 0, 255}, Bytes{5, 1, 3, 0, 1, 1}));
    EXPECT_THAT(out, ::testing::HasSubstr(" Erasing sectors 1->256\n"));
    EXPECT_THAT(out, ::testing::Not(::testing::HasSubstr("Cannot erase")));
}

TEST_F(FlashValidationTest, TheBannerNamesTheRangeFromItsLastSector)
{
    FlashValidation validation(Discover(), stop, 2, 5);
    ::testing::internal::CaptureStdout();
    validation.PrintBanner();
    // The banner puts the last sector first, while the erase message above runs from first to
    // last.
    EXPECT_EQ("Validating sectors 5->2\nPress RETURN key on PC to stop application.\n",
              ::testing::internal::GetCapturedStdout());
}

} // namespace
} // namespace Oru::Testing
