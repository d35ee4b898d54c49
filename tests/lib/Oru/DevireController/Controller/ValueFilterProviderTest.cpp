// The controller's default dial and lever filters.
#include "Oru/DevireController/Controller/DialFilterProvider.h"
#include "Oru/DevireController/Controller/LeverFilterProvider.h"
#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

namespace {

using Oru::DevireController::DialFilterProvider;
using Oru::DevireController::LeverFilterProvider;

struct FilterCase
{
    const char* name;
    int raw;
    int expected;
};

std::string CaseName(const testing::TestParamInfo<FilterCase>& info) { return info.param.name; }

class DialFilterProviderTest : public testing::TestWithParam<FilterCase>
{
};

// Catches a wrong threshold (off by one at 7/8), a wrong sign of the offset for
// negative steps, or an amplification that is not symmetric.
TEST_P(DialFilterProviderTest, MapsStep)
{
    EXPECT_EQ(GetParam().expected, DialFilterProvider().GetFilteredValue(GetParam().raw));
}

INSTANTIATE_TEST_SUITE_P(Steps, DialFilterProviderTest,
                         testing::Values(FilterCase{"Zero", 0, 0},
                                         FilterCase{"FineUp", 1, 1},
                                         FilterCase{"FineDown", -1, -1},
                                         FilterCase{"LastFineUp", 7, 7},
                                         FilterCase{"LastFineDown", -7, -7},
                                         FilterCase{"FirstFastUp", 8, 10},
                                         FilterCase{"FirstFastDown", -8, -10},
                                         FilterCase{"FastUp", 20, 46},
                                         FilterCase{"FastDown", -20, -46},
                                         FilterCase{"MaxUp", 127, 367},
                                         FilterCase{"MaxDown", -128, -370}),
                         CaseName);

class LeverFilterProviderTest : public testing::TestWithParam<FilterCase>
{
};

// Catches dead zones one position too wide or narrow, and rounding of the
// linear part that is not a floor.
TEST_P(LeverFilterProviderTest, MapsPosition)
{
    EXPECT_EQ(GetParam().expected, LeverFilterProvider().GetFilteredValue(GetParam().raw));
}

INSTANTIATE_TEST_SUITE_P(Positions, LeverFilterProviderTest,
                         testing::Values(FilterCase{"Bottom", 0, 0},
                                         FilterCase{"LastLowDead", 19, 0},
                                         FilterCase{"FirstLinear", 20, 1},
                                         FilterCase{"Floored", 26, 8},
                                         FilterCase{"Middle", 128, 128},
                                         FilterCase{"LastLinear", 235, 254},
                                         FilterCase{"FirstHighDead", 236, 255},
                                         FilterCase{"Top", 255, 255}),
                         CaseName);

// A lever moved steadily must never make its reported value jump backwards.
TEST(LeverFilterProviderRangeTest, NonDecreasingOverEveryPosition)
{
    const LeverFilterProvider filter;
    int previous = filter.GetFilteredValue(0);
    for (int p = 1; p <= 255; ++p)
    {
        const int value = filter.GetFilteredValue(p);
        EXPECT_LE(previous, value) << "position " << p;
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 255);
        previous = value;
    }
}

// A position outside the byte range must be refused, not read past the table.
TEST(LeverFilterProviderRangeTest, OutOfRangePositionIsRefused)
{
    const LeverFilterProvider filter;
    EXPECT_THROW(filter.GetFilteredValue(-1), Oru::Wy::Core::Exception::PreCondition);
    EXPECT_THROW(filter.GetFilteredValue(256), Oru::Wy::Core::Exception::PreCondition);
}

} // namespace
