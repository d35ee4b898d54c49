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

// Whatever the text, the escaped form inside quotes reads back as the text.
TEST(JsonEscapeTest, ReadsBackThroughAJsonReader)
{
    std::string all;
    for (int c = 1; c < 128; ++c)
        all.push_back(static_cast<char>(c));
    const std::string document = "{\"v\": \"" + JsonEscape(all) + "\"}";
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    Json::Value value;
    std::string errors;
    ASSERT_TRUE(reader->parse(document.data(), document.data() + document.size(), &value, &errors)) << errors;
    EXPECT_EQ(value["v"].asString(), all);
}

} // namespace
