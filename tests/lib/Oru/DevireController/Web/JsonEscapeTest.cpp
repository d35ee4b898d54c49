// Escaping of texts inserted into hand-written JSON.
#include "Oru/DevireController/Web/JsonEscape.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Oru::DevireController::Communication::JsonEscape;

namespace {

TEST(JsonEscapeTest, EscapesQuotesBackslashesAndControlCharacters)
{
    const struct
    {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"PreCondition count", "PreCondition count"},
        {"file.cpp:12 in void f(int)", "file.cpp:12 in void f(int)"},
        {"'quoted' text", "'quoted' text"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\path", "C:\\\\path"},
        {"a\nb\r\tc", "a\\nb\\r\\tc"},
        {"\b\f", "\\b\\f"},
        {std::string("\x01\x1f", 2), "\\u0001\\u001f"},
        {std::string("nul\0", 4), "nul\\u0000"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
        {"\x7f", "\x7f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JsonEscape(c.text), c.escaped);
    }
}

// A JSON text is UTF-8: every byte that is no part of a well-formed sequence
// becomes U+FFFD; whole characters, of every length, keep their bytes.
TEST(JsonEscapeTest, BytesThatAreNoUtf8BecomeTheReplacementCharacter)
{
    // Broken sequences are replaced byte by byte, not as a unit: E2 82 before a z gives two
    // replacements, and the z survives. F4 90 80 80 has the shape of a four-byte character but
    // lies above the range, so it gives four.
    const struct
    {
        const char* name;
        std::string text;
        std::string escaped;
    } cases[] = {
        {"stray bytes", "\xff\xfe", "\\ufffd\\ufffd"},
        {"lone continuation", "a\x80z", "a\\ufffdz"},
        {"cut-off sequence at the end", "ab\xc3", "ab\\ufffd"},
        {"cut-off sequence before ASCII", "\xe2\x82z", "\\ufffd\\ufffdz"},
        {"overlong slash", "\xc0\xaf", "\\ufffd\\ufffd"},
        {"overlong three bytes", "\xe0\x80\xaf", "\\ufffd\\ufffd\\ufffd"},
        {"surrogate", "\xed\xa0\x80", "\\ufffd\\ufffd\\ufffd"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd"},
        {"two bytes", "\xc2\xa0", "\xc2\xa0"},
        {"three bytes", "\xe2\x82\xac", "\xe2\x82\xac"},
        {"four bytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"largest character", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"good after bad", "\xff\xc3\xa9", "\\ufffd\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonEscape(c.text), c.escaped);
    }
}

// Whatever the text, the escaped form inside quotes reads back as the text.
TEST(JsonEscapeTest, ReadsBackThroughAJsonReader)
{
    std::string all;
    // Covers ASCII from 1 to 127, including the quote, the backslash and the control characters.
    // Lone bytes from 128 up are left out because they turn into U+FFFD and could not read back as
    // themselves.
    for (int c = 1; c < 128; ++c)
        all.push_back(static_cast<char>(c));
    const std::string document = "{\"v\": \"" + JsonEscape(all) + "\"}";
    // newCharReader hands ownership to the caller, hence the unique_ptr.
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    Json::Value value;
    std::string errors;
    ASSERT_TRUE(reader->parse(document.data(), document.data() + document.size(), &value, &errors)) << errors;
    EXPECT_EQ(value["v"].asString(), all);
}

} // namespace
