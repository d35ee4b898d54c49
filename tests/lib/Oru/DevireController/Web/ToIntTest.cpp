// Decimal parsing of query arguments: accepted forms, clamping and refusals.
#include "Oru/DevireController/Web/ToInt.h"

#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using Oru::DevireController::Communication::ToInt;

namespace {

struct Accepted
{
    const char* text;
    int value;
};

TEST(ToIntTest, AcceptsLeadingDigitsAfterAnOptionalMinus)
{
    const Accepted cases[] = {
        {"42", 42},
        {"-7", -7},
        {"007", 7},
        {"12abc", 12},
        {"-", 0},
        {"0", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        // A 64-bit long would wrap these into range when narrowed without clamping.
        {"2147483648", INT_MAX},
        {"4294967297", INT_MAX},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToInt(std::string(c.text)), c.value);
        EXPECT_EQ(ToInt(std::string_view(c.text)), c.value);
    }
}

TEST(ToIntTest, RefusesAnyOtherFirstCharacterWithTheText)
{
    for (const char* text : {"+5", " 5", "x1", "\t3"}) {
        SCOPED_TRACE(text);
        try {
            ToInt(std::string(text));
            FAIL() << "accepted";
        } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
            EXPECT_EQ(std::string(e.what()), std::string("PreCondition isdigit(first) || first == '-' ") + text);
        }
    }
}

TEST(ToIntTest, RefusesAnEmptyText)
{
    try {
        ToInt(std::string_view());
        FAIL() << "accepted";
    } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
        EXPECT_STREQ(e.what(), "PreCondition !text.empty()");
    }
}

// A byte above 0x7f as first character must be refused, not read as a negative index.
TEST(ToIntTest, RefusesAHighByteFirstCharacter)
{
    EXPECT_THROW(ToInt(std::string("\xe9" "5")), Oru::Wy::Core::Exception::PreCondition);
}

} // namespace
