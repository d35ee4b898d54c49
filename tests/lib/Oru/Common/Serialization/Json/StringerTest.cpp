// The JSON text writer: exact compact and pretty texts, number and escape forms, and every refused call.
#include "Oru/Common/Serialization/Json/Stringer.h"

#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <json/reader.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

using Oru::Common::Serialization::Json::Stringer;
using Oru::Testing::WhatOf;

namespace {

void WriteAddresses(Stringer& writer)
{
    writer.Object();
    writer.Key("Gateway");
    writer.Value("10.0.0.1");
    writer.Key("PmxUiBox");
    writer.Value("10.0.0.2");
    writer.CloseObject();
    // Must pass silently, as each container is closed by now; a throw here would fail the layout
    // test.
    writer.ThrowIfInconsistent();
}

// Two siblings without members show the comma between containers, and that the pretty form breaks
// the line before a closing bracket even when nothing was written inside.
void WriteTwoEmptyObjects(Stringer& writer)
{
    writer.Array();
    writer.Object();
    writer.CloseObject();
    writer.Object();
    writer.CloseObject();
    writer.CloseArray();
}

// A member with an object, an array of numbers and an empty array: nesting at every depth.
void WriteNested(Stringer& writer)
{
    writer.Object();
    writer.Key("name");
    writer.Value("x");
    writer.Key("inner");
    // The opened object is itself the value of "inner", so it uses up the key and the pretty text
    // puts its brace on a new line at the key's depth.
    writer.Object();
    writer.Key("list");
    writer.Array();
    writer.Value(1);
    // Has to reach the bool overload; taken as a number it would be written as 1.
    writer.Value(true);
    writer.NullValue();
    writer.CloseArray();
    writer.CloseObject();
    // Closing "inner" returns the writer to the outer object, which expects a key again, so the
    // state of each enclosing container has to survive the nesting.
    writer.Key("empty");
    writer.Array();
    writer.CloseArray();
    writer.CloseObject();
}

// One sequence of calls with its expected text in both layouts, so a case also shows that the
// layouts differ in white space alone.
struct LayoutCase
{
    const char* name;
    std::function<void(Stringer&)> write;
    const char* compact;
    const char* pretty;
};

class StringerLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

// White space in the compact form, or line breaks, tabs and commas misplaced in the pretty one.
TEST_P(StringerLayoutTest, CompactAndPrettyTexts)
{
    // A writer keeps adding to its text, so each layout needs one of its own.
    Stringer compact;
    GetParam().write(compact);
    EXPECT_EQ(compact.Text(), GetParam().compact);
    Stringer pretty = Stringer::PrettyStringer();
    GetParam().write(pretty);
    EXPECT_EQ(pretty.Text(), GetParam().pretty);
}

// In the pretty form a scalar follows its key on the same line, while a container starts on the
// next line at the key's depth. Members sit one tab deeper: "list" is at two tabs, its brackets
// too, and its elements at three. Between array elements a scalar gets a line break after the
// comma, but an object follows it directly, as in "},{".
INSTANTIATE_TEST_SUITE_P(
    Layouts, StringerLayoutTest,
    ::testing::Values(
        LayoutCase{"Addresses", WriteAddresses, R"({"Gateway":"10.0.0.1","PmxUiBox":"10.0.0.2"})",
                   "{\n\t\"Gateway\":\"10.0.0.1\",\n\t\"PmxUiBox\":\"10.0.0.2\"\n}"},
        LayoutCase{"TwoEmptyObjects", WriteTwoEmptyObjects, "[{},{}]", "[\n\t{\n\t},{\n\t}\n]"},
        LayoutCase{"Nested", WriteNested, R"({"name":"x","inner":{"list":[1,true,null]},"empty":[]})",
                   "{\n\t\"name\":\"x\",\n\t\"inner\":\n\t{\n\t\t\"list\":\n\t\t[\n\t\t\t1,\n\t\t\ttrue,\n\t\t\tnull\n\t\t]"
                   "\n\t},\n\t\"empty\":\n\t[\n\t]\n}"},
        LayoutCase{"SecondTopLevel",
                   [](Stringer& writer) {
                       writer.Object();
                       writer.CloseObject();
                       // With the first container closed the writer is back at the top level and
                       // accepts another one, putting no separator between the two.
                       writer.Array();
                       writer.Value(false);
                       writer.CloseArray();
                   },
                   "{}[false]", "{\n}[\n\tfalse\n]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers in another notation or precision, or a locale's decimal comma.
TEST(StringerTest, NumbersAsAStreamWritesThem)
{
    Stringer writer;
    writer.Array();
    // At 17 significant digits this would come out as 0.10000000000000001; the expected texts hold
    // at most 15, which the two long values below use in full.
    writer.Value(0.1);
    writer.Value(1e20);
    // A whole double loses its fraction and reads like an integer.
    writer.Value(2.0);
    writer.Value(-5);
    writer.Value("");
    writer.Value(1.23456789012346e18);
    // The lowest int has no positive counterpart, so a writer that negates first and then prints
    // the digits would overflow here.
    writer.Value(std::numeric_limits<int>::min());
    writer.Value(-0.5);
    writer.Value(3.14159265358979);
    writer.CloseArray();
    EXPECT_EQ(writer.Text(), "[0.1,1e+20,2,-5,\"\",1.23456789012346e+18,-2147483648,-0.5,3.14159265358979]");
}

// Not-a-number or infinity written as a text no JSON reader accepts.
TEST(StringerTest, NonFiniteDoublesAreNull)
{
    Stringer writer;
    writer.Array();
    // JSON has no notation for these three values. The negative infinity needs its own line
    // because a comparison with positive infinity alone would let it through.
    writer.Value(std::nan(""));
    writer.Value(std::numeric_limits<double>::infinity());
    writer.Value(-std::numeric_limits<double>::infinity());
    writer.CloseArray();
    EXPECT_EQ(writer.Text(), "[null,null,null]");
}

struct EscapeCase
{
    const char* name;
    // Handed over as a C string, so it ends at its first zero byte; a case with a zero inside
    // would test only the part before it.
    std::string value;
    std::string expected;
};

class StringerEscapeTest : public ::testing::TestWithParam<EscapeCase>
{
};

// A control byte, quote or backslash written raw, or a UTF-8 byte escaped.
TEST_P(StringerEscapeTest, StringValuesAreEscaped)
{
    Stringer writer;
    writer.Array();
    writer.Value(GetParam().value.c_str());
    writer.CloseArray();
    // The expected text covers just the characters between the quotes; brackets and quotes are
    // added here.
    EXPECT_EQ(writer.Text(), "[\"" + GetParam().expected + "\"]");
}

INSTANTIATE_TEST_SUITE_P(Escapes, StringerEscapeTest,
                         ::testing::Values(EscapeCase{"Quote", "a\"b", "a\\\"b"},
                                           EscapeCase{"Backslash", "a\\b", "a\\\\b"},
                                           EscapeCase{"LineFeed", "a\nb", "a\\nb"},
                                           EscapeCase{"Backspace", "\b", "\\b"}, EscapeCase{"Tab", "\t", "\\t"},
                                           EscapeCase{"FormFeed", "\f", "\\f"},
                                           EscapeCase{"CarriageReturn", "\r", "\\r"},
                                           EscapeCase{"One", "\x01", "\\u0001"},
                                           EscapeCase{"Escape", "x\x1b", "x\\u001b"},
                                           EscapeCase{"UnitSeparator", "\x1f", "\\u001f"},
                                           EscapeCase{"Delete", "\x7f", "\x7f"},
                                           EscapeCase{"Utf8", "caf\xc3\xa9", "caf\xc3\xa9"},
                                           EscapeCase{"HighBytes", "\x80\xff", "\x80\xff"},
                                           EscapeCase{"Solidus", "a/b", "a/b"},
                                           EscapeCase{"Mixed", "\"\\\n", "\\\"\\\\\\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A key escaped like a value.
TEST(StringerTest, KeysAreWrittenUnescaped)
{
    Stringer writer;
    writer.Object();
    writer.Key("a\"b");
    writer.Value(1);
    writer.CloseObject();
    EXPECT_EQ(writer.Text(), "{\"a\"b\":1}");
}

// Text that jsoncpp reads back differently from what was written.
TEST(StringerTest, TextReadsBackWithJsoncpp)
{
    // The pretty layout is the harder one to read back, since the parser must get past line breaks
    // and tabs at each depth.
    Stringer writer = Stringer::PrettyStringer();
    WriteNested(writer);
    Json::Value value;
    std::string errors;
    const Json::CharReaderBuilder builder;
    // newCharReader() hands over ownership of a raw pointer, which the unique_ptr releases.
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The parser takes a begin and an end pointer into one buffer, so this depends on Text()
    // giving access to the same storage on each call. ASSERT stops the test, as the lookups below
    // mean nothing after a failed parse.
    ASSERT_TRUE(reader->parse(writer.Text().data(), writer.Text().data() + writer.Text().size(), &value, &errors));
    EXPECT_EQ(value["inner"]["list"][0].asInt(), 1);
    EXPECT_TRUE(value["empty"].isArray());
}

// The arrange step brings the writer into a legal state and runs outside the exception check, so a
// throw there fails the test; act is the single call that must be refused.
struct MisuseCase
{
    const char* name;
    std::function<void(Stringer&)> arrange;
    std::function<void(Stringer&)> act;
    const char* expected;
};

class StringerMisuseTest : public ::testing::TestWithParam<MisuseCase>
{
};

// A refused call that appends part of its text, throws another type, or leaves the writer unusable.
TEST_P(StringerMisuseTest, RefusedCallThrowsAndLeavesTheTextUnchanged)
{
    // Both layouts are tried because the pretty one has line breaks and tabs to add as well, which
    // must not slip in ahead of the refusal.
    for (const bool pretty : {false, true}) {
        Stringer writer = pretty ? Stringer::PrettyStringer() : Stringer();
        GetParam().arrange(writer);
        // Has to be a copy: a reference could follow later changes and compare the text with
        // itself.
        const std::string before = writer.Text();
        EXPECT_EQ(WhatOf<std::runtime_error>([&] { GetParam().act(writer); }, "no exception"), GetParam().expected);
        EXPECT_EQ(writer.Text(), before);
    }
}

const auto Nothing = [](Stringer&) {};
const auto OpenObject = [](Stringer& writer) { writer.Object(); };
const auto OpenArray = [](Stringer& writer) { writer.Array(); };
// A key is waiting for its value, so the object can neither take another key nor be closed.
const auto OpenKey = [](Stringer& writer) {
    writer.Object();
    writer.Key("k");
};
// The pair is complete, so the object expects a key again, as it does right after opening, but now
// with a member already in the text.
const auto AfterMember = [](Stringer& writer) {
    writer.Object();
    writer.Key("k");
    writer.Value(1);
};
const auto Closed = [](Stringer& writer) {
    writer.Object();
    writer.CloseObject();
};

constexpr const char* NoContainer = "Json string shall start with an object or an array";

// The message follows from the state more than from the call. With nothing open, values, keys and
// closing calls all get the same text. In an object without a waiting key, values and new
// containers get "Key required". The kind of container is looked at before the waiting key: after
// Key("k"), CloseArray() reports "No array to close", while CloseObject() reports "Value
// required".
INSTANTIATE_TEST_SUITE_P(
    Misuses, StringerMisuseTest,
    ::testing::Values(
        MisuseCase{"ValueAtTopLevel", Nothing, [](Stringer& w) { w.Value(true); }, NoContainer},
        MisuseCase{"NullAtTopLevel", Nothing, [](Stringer& w) { w.NullValue(); }, NoContainer},
        MisuseCase{"KeyAtTopLevel", Nothing, [](Stringer& w) { w.Key("k"); }, NoContainer},
        MisuseCase{"CloseObjectAtTopLevel", Nothing, [](Stringer& w) { w.CloseObject(); }, NoContainer},
        MisuseCase{"CloseArrayAtTopLevel", Nothing, [](Stringer& w) { w.CloseArray(); }, NoContainer},
        MisuseCase{"ValueAfterClosedTopLevel", Closed, [](Stringer& w) { w.Value("x"); }, NoContainer},
        MisuseCase{"IntWithoutKey", OpenObject, [](Stringer& w) { w.Value(1); }, "Key required"},
        MisuseCase{"DoubleWithoutKey", AfterMember, [](Stringer& w) { w.Value(1.5); }, "Key required"},
        MisuseCase{"TextWithoutKey", AfterMember, [](Stringer& w) { w.Value("x"); }, "Key required"},
        MisuseCase{"NullWithoutKey", OpenObject, [](Stringer& w) { w.NullValue(); }, "Key required"},
        MisuseCase{"ObjectWithoutKey", OpenObject, [](Stringer& w) { w.Object(); }, "Key required"},
        MisuseCase{"ArrayWithoutKey", AfterMember, [](Stringer& w) { w.Array(); }, "Key required"},
        MisuseCase{"TwoKeys", OpenKey, [](Stringer& w) { w.Key("l"); }, "Value required"},
        MisuseCase{"KeyInArray", OpenArray, [](Stringer& w) { w.Key("k"); }, "Value required"},
        MisuseCase{"CloseAfterKey", OpenKey, [](Stringer& w) { w.CloseObject(); }, "Value required"},
        MisuseCase{"CloseArrayAsObject", OpenArray, [](Stringer& w) { w.CloseObject(); }, "No object to close"},
        MisuseCase{"CloseObjectAsArray", OpenObject, [](Stringer& w) { w.CloseArray(); }, "No array to close"},
        MisuseCase{"CloseObjectAsArrayAfterKey", OpenKey, [](Stringer& w) { w.CloseArray(); }, "No array to close"},
        MisuseCase{"OpenAtTheEnd", OpenObject, [](Stringer& w) { w.ThrowIfInconsistent(); },
                   "All objects and arrays shall be closed"},
        MisuseCase{"NestedOpen", [](Stringer& w) { w.Array(); w.Array(); w.CloseArray(); },
                   [](Stringer& w) { w.ThrowIfInconsistent(); }, "All objects and arrays shall be closed"}),
    [](const auto& info) { return std::string(info.param.name); });

// A writer that a refused call leaves in a broken state.
TEST(StringerTest, WriterStaysUsableAfterARefusal)
{
    Stringer writer;
    writer.Object();
    // Refused for want of a key; the object must go on expecting one, or the next call would fail.
    EXPECT_THROW(writer.Value(1), std::runtime_error);
    writer.Key("k");
    // The refused "l" must not replace the waiting "k", so the 1 below still belongs to "k" and
    // the final text holds a single member.
    EXPECT_THROW(writer.Key("l"), std::runtime_error);
    writer.Value(1);
    writer.CloseObject();
    EXPECT_NO_THROW(writer.ThrowIfInconsistent());
    EXPECT_EQ(writer.Text(), "{\"k\":1}");
}

} // namespace
