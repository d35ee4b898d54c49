// Option numbers read as strtol reads them, refused outside their range instead of wrapped.
#include "Oru/Wy/Core/DecimalOption.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using Oru::Wy::Core::ReadDecimal;

namespace {

// One row of the table: `value` is what the output must hold after the call, so for a refused text
// it repeats the starting 7.
struct DecimalCase
{
    const char* name;
    const char* text;
    bool accepted;
    int64_t value;
};

std::ostream& operator<<(std::ostream& os, const DecimalCase& c)
{
    // GoogleTest prints a parameter through this operator, so a failure shows the case name
    // instead of the raw bytes of the struct.
    return os << c.name;
}

class DecimalOptionTest : public testing::TestWithParam<DecimalCase>
{
};

// The range 0..65535 of a 16-bit option; a refused text leaves the value at 7.
const DecimalCase DecimalCases[] = {
    {"Zero", "0", true, 0},
    {"Largest", "65535", true, 65535},
    {"LeadingBlanksAndPlus", "  +12", true, 12},
    {"DigitsBeforeText", "20ms", true, 20},
    {"TextWithoutDigitsIsZero", "soon", true, 0},
    {"EmptyIsZero", "", true, 0},
    {"NullIsZero", nullptr, true, 0},
    {"OneAbove", "65536", false, 7},
    {"Negative", "-1", false, 7},
    {"BeyondSixtyFourBits", "99999999999999999999", false, 7},
    {"NegativeBeyondSixtyFourBits", "-99999999999999999999", false, 7},
};

} // namespace

TEST_P(DecimalOptionTest, AcceptsOnlyTheRange)
{
    // No accepted row yields 7, so finding 7 afterwards shows that the output was not written.
    int64_t value = 7;
    EXPECT_EQ(GetParam().accepted, ReadDecimal(GetParam().text, 0, 65535, value));
    EXPECT_EQ(GetParam().value, value);
}

// The case name becomes part of the test name, so each must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Texts, DecimalOptionTest, testing::ValuesIn(DecimalCases),
                         [](const testing::TestParamInfo<DecimalCase>& info) { return std::string(info.param.name); });

// The typed form takes the option type's own range.
TEST(DecimalOptionTypedTest, TakesTheRangeOfTheType)
{
    uint16_t blink = 1;
    EXPECT_TRUE(ReadDecimal("65535", blink));
    EXPECT_EQ(65535u, blink);
    EXPECT_FALSE(ReadDecimal("65536", blink));
    // One above the maximum is refused, and the value from the previous successful read stays.
    EXPECT_EQ(65535u, blink);
    uint32_t delay = 1;
    EXPECT_TRUE(ReadDecimal("4294967295", delay));
    EXPECT_EQ(4294967295u, delay);
    EXPECT_FALSE(ReadDecimal("-1", delay));
    EXPECT_EQ(4294967295u, delay);
    // A signed type also has a negative lower bound: -2147483648 is still accepted, while
    // 2147483648 is one above the largest int.
    int offset = 0;
    EXPECT_TRUE(ReadDecimal("-2147483648", offset));
    EXPECT_EQ(INT32_MIN, offset);
    EXPECT_FALSE(ReadDecimal("2147483648", offset));
    EXPECT_EQ(INT32_MIN, offset);
}
