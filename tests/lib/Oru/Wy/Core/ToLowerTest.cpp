// UTF-8 lower-casing.
#include "Oru/Wy/Core/ToLower.h"

#include <gtest/gtest.h>

#include <utf8.h>

using Oru::Wy::Core::ToLower;

TEST(ToLowerTest, LowersAsciiAndKeepsOtherLetters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"ABC xyz 09", "abc xyz 09"},
        {"A\xC3\x89" "B", "a\xC3\x89" "b"},          // É stays
        {"X\xC5\x81Y", "x\xC5\x81y"},                 // Ł stays
        {"Z\xE2\x82\xAC", "z\xE2\x82\xAC"},           // € (three bytes)
        {"\xF0\x9F\x98\x80Q", "\xF0\x9F\x98\x80q"},   // an emoji (four bytes)
        {"\xEF\xBF\xBDW", "\xEF\xBF\xBDw"},           // U+FFFD is an ordinary code point
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(expected, ToLower(text)) << text;
    // A zero byte is a code point like any other.
    EXPECT_EQ(std::string("a\0b", 3), ToLower(std::string_view("A\0B", 3)));
}

TEST(ToLowerTest, CutOffSequenceRaisesNotEnoughRoom)
{
    EXPECT_THROW(ToLower("AB\xC3"), utf8::not_enough_room);
    EXPECT_THROW(ToLower("\xE2\x82"), utf8::not_enough_room);
}

TEST(ToLowerTest, InvalidSequenceRaisesInvalidUtf8)
{
    for (const char* text : {"\xFF", "A\xC3(", "\xC0\xAF", "\x80"})
        EXPECT_THROW(ToLower(text), utf8::invalid_utf8) << text;
}

TEST(ToLowerTest, InvalidCodePointRaisesInvalidCodePoint)
{
    for (const char* text : {"\xED\xA0\x80", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xF4\x90\x80\x80"})
        EXPECT_THROW(ToLower(text), utf8::invalid_code_point) << text;
}
