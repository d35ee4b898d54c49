// URL decoding of query strings: escapes, kept plus signs, refusals.
#include "Oru/DevireController/Web/DecodeUrl.h"

#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <string>

using Oru::DevireController::Communication::DecodeUrl;

namespace {

TEST(DecodeUrlTest, DecodesPercentEscapesOnly)
{
    const struct
    {
        const char* text;
        std::string decoded;
    } cases[] = {
        {"a%20b", "a b"},
        // The key routes separate names with '+': form decoding would break them.
        {"a+b", "a+b"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"x%4", "x%4"},
        {"%zz", "%zz"},
        {"%41%42c", "ABc"},
        {"%2b", "+"},
        {"name=F5-2x5&key=%5BK1%5D", "name=F5-2x5&key=[K1]"},
        {"%00z", std::string("\0z", 2)},
        {"%C3%A9", "\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecodeUrl(c.text), c.decoded);
    }
}

TEST(DecodeUrlTest, RefusesAnEmptyText)
{
    try {
        DecodeUrl("");
        FAIL() << "accepted";
    } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
        EXPECT_STREQ(e.what(), "PreCondition length > 0");
    }
}

} // namespace
