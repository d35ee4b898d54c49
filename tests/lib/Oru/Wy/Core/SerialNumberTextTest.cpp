// The serial number in an EEPROM dump.
#include "Oru/Wy/Core/SerialNumberText.h"

#include <gtest/gtest.h>

#include <string>

using Oru::Wy::Core::ExtractSerialNumber;

// Takes the serial number from the last capital U up to the first NUL or the end of the text,
// drops trailing white space, and falls back to a given text when there is no U.
TEST(SerialNumberTextTest, FromTheLastCapitalUWithoutTrailingWhiteSpace)
{
    using namespace std::string_literals;
    const std::string dump = "     0  1  2  3  4  5  6    0123456\n"
                             "00: 55 31 32 33 34 35 36    U123456\n";
    // Inner spaces stay, as in Uab 9. A U behind a NUL is not seen, so the last case falls back.
    const std::pair<std::string, std::string> cases[] = {
        {dump, "U123456"},
        {"U123456", "U123456"},
        {"U1 \t\r\n\n", "U1"},
        {"U", "U"},
        {"x U1 Uab 9 \n", "Uab 9"},
        {"u123456\n", "U000000"},
        {"00: 31 32 33\n", "U000000"},
        {"", "U000000"},
        {"U123\0U456"s, "U123"},
        {"12\0U456"s, "U000000"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(expected, ExtractSerialNumber(text, "U000000")) << text;
}

// The fallback need not look like a serial number, and may be empty.
TEST(SerialNumberTextTest, TheFallbackIsReturnedAsGiven)
{
    EXPECT_EQ("", ExtractSerialNumber("no serial", ""));
    EXPECT_EQ("none", ExtractSerialNumber("", "none"));
}
