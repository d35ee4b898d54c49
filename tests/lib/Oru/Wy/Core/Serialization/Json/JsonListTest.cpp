// Typed elements and text form of jsoncpp-backed lists.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Serialization/Json/JsonList.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObject.h"

#include "support/ExceptionText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using Oru::Wy::Core::JsonList;
using Oru::Wy::Core::JsonObject;
namespace Exception = Oru::Wy::Core::Exception;
using ::testing::StartsWith;

namespace {

using Getter = std::function<void(const JsonList&, int)>;

// Checks lists that hold a JSON value: typed appending and reading, the text form, and what
// happens with wrong types, bad indexes and unreadable text. The table pairs the type word of an
// error message with a call of the matching getter, so one loop can test them all for the same
// failure. GetObject is left out because it answers a null element or a bad index with an empty
// object where the others throw. Elements go in and come out as copies, and a failed parse leaves
// the list as it was.
const std::pair<const char*, Getter> getters[] = {
    {"String", [](const JsonList& l, int i) { l.GetString(i); }},
    {"Int32", [](const JsonList& l, int i) { l.GetInt32(i); }},
    {"Int64", [](const JsonList& l, int i) { l.GetInt64(i); }},
    {"UInt32", [](const JsonList& l, int i) { l.GetUInt32(i); }},
    {"UInt64", [](const JsonList& l, int i) { l.GetUInt64(i); }},
    {"Bool", [](const JsonList& l, int i) { l.GetBool(i); }},
    {"Float", [](const JsonList& l, int i) { l.GetFloat(i); }},
    {"Double", [](const JsonList& l, int i) { l.GetDouble(i); }},
    {"List", [](const JsonList& l, int i) { l.GetList(i); }},
};

// Returns the message of the exception, or the marker when none is thrown, so a getter that
// wrongly succeeds shows up as a text mismatch.
std::string InvalidArgumentOf(const std::function<void()>& f)
{
    return Oru::Testing::WhatOf<Exception::InvalidArgument>(f, "<no InvalidArgument>");
}

} // namespace

// The line break is part of the text form, also for an empty list.
TEST(JsonListTest, NewListIsEmptyCompactText)
{
    const JsonList list;
    EXPECT_EQ("[]\n", list.ToString());
    EXPECT_EQ(0, list.Count());
}

// The numbers sit at or near the limits of their types: 4000000000 does not fit a signed 32-bit
// integer, and the largest unsigned 64-bit value does not fit a signed one. 0.5 and 2.25 are exact
// in binary, so they can be compared with plain equality.
TEST(JsonListTest, AppendersAndGettersRoundTrip)
{
    JsonList list;
    JsonObject object;
    object.SetStringProperty("k", "v");
    JsonList inner;
    inner.AppendInt32(7);
    list.AppendObject(object);
    list.AppendString("s");
    list.AppendInt32(-3);
    list.AppendInt64(std::numeric_limits<long long>::max());
    list.AppendUInt32(4000000000u);
    list.AppendUInt64(std::numeric_limits<unsigned long long>::max());
    list.AppendBool(true);
    list.AppendFloat(0.5f);
    list.AppendDouble(2.25);
    list.AppendList(inner);
    // The nested list counts as one element.
    EXPECT_EQ(10, list.Count());
    EXPECT_EQ("[{\"k\":\"v\"},\"s\",-3,9223372036854775807,4000000000,18446744073709551615,true,0.5,2.25,[7]]\n",
              list.ToString());

    // Reading goes through a second list built from the text, so the getters see the number types
    // the parser chose, not those the appenders stored.
    const JsonList read(list.ToString());
    EXPECT_EQ("v", read.GetObject(0)->GetStringProperty("k"));
    EXPECT_EQ("s", read.GetString(1));
    EXPECT_EQ(-3, read.GetInt32(2));
    EXPECT_EQ(std::numeric_limits<long long>::max(), read.GetInt64(3));
    EXPECT_EQ(4000000000u, read.GetUInt32(4));
    EXPECT_EQ(std::numeric_limits<unsigned long long>::max(), read.GetUInt64(5));
    EXPECT_TRUE(read.GetBool(6));
    EXPECT_EQ(0.5f, read.GetFloat(7));
    EXPECT_EQ(2.25, read.GetDouble(8));
    EXPECT_EQ(7, read.GetList(9)->GetInt32(0));
}

// A negative index is out of range like one past the end; both read as null.
TEST(JsonListTest, IndexOutOfRangeReadsAsNull)
{
    JsonList list;
    list.AppendString("a");
    for (const auto& [type, get] : getters) {
        for (const int index : {-1, 1, 5}) {
            // The init capture is needed because a lambda cannot portably capture a structured
            // binding before C++20.
            EXPECT_EQ("Value at index " + std::to_string(index) + " is not of type " + type + ".",
                      InvalidArgumentOf([&, &get = get] { get(list, index); }))
                << type << " " << index;
        }
    }
    // An object getter accepts null, so a bad index gives an object that has no members and prints
    // as null.
    for (const int index : {-1, 1}) {
        const auto object = list.GetObject(index);
        EXPECT_TRUE(object->IsEmpty());
        EXPECT_FALSE(object->HasProperty("a"));
        EXPECT_EQ("null\n", object->ToString());
    }
}

// The number's value decides, not its spelling: 3.0 passes as Int32, 3.5 does not, and -1 is
// refused by both unsigned getters. Null passes as an object but not as a list, while an empty
// array passes only as a list.
TEST(JsonListTest, GettersCheckTheType)
{
    const JsonList list(R"(["x", 3.0, 3.5, -1, true, {}, [], null])");
    EXPECT_EQ("Value at index 0 is not of type Int32.", InvalidArgumentOf([&] { list.GetInt32(0); }));
    EXPECT_EQ(3, list.GetInt32(1));
    EXPECT_EQ("Value at index 2 is not of type Int32.", InvalidArgumentOf([&] { list.GetInt32(2); }));
    EXPECT_DOUBLE_EQ(3.5, list.GetDouble(2));
    EXPECT_EQ("Value at index 3 is not of type UInt32.", InvalidArgumentOf([&] { list.GetUInt32(3); }));
    EXPECT_EQ("Value at index 3 is not of type UInt64.", InvalidArgumentOf([&] { list.GetUInt64(3); }));
    EXPECT_EQ("Value at index 4 is not of type String.", InvalidArgumentOf([&] { list.GetString(4); }));
    EXPECT_EQ("Value at index 0 is not of type Bool.", InvalidArgumentOf([&] { list.GetBool(0); }));
    EXPECT_EQ("Value at index 0 is not of type Object.", InvalidArgumentOf([&] { list.GetObject(0); }));
    EXPECT_EQ("Value at index 6 is not of type Object.", InvalidArgumentOf([&] { list.GetObject(6); }));
    EXPECT_TRUE(list.GetObject(5)->IsEmpty());
    EXPECT_TRUE(list.GetObject(7)->IsEmpty());
    EXPECT_EQ("Value at index 5 is not of type List.", InvalidArgumentOf([&] { list.GetList(5); }));
    EXPECT_EQ("Value at index 7 is not of type List.", InvalidArgumentOf([&] { list.GetList(7); }));
    EXPECT_EQ(0, list.GetList(6)->Count());
}

TEST(JsonListTest, ElementsAreCopiedInAndOut)
{
    JsonList list;
    JsonObject object;
    object.SetInt32Property("x", 1);
    list.AppendObject(object);
    // Changing the source after the append must not reach the list, nor may a change to the object
    // read back from it.
    object.SetInt32Property("x", 2);
    auto read = list.GetObject(0);
    EXPECT_EQ(1, read->GetInt32Property("x"));
    read->SetInt32Property("x", 3);
    EXPECT_EQ(1, list.GetObject(0)->GetInt32Property("x"));

    // The list is copied before it grows, so the nested list holds one element and does not
    // contain itself.
    list.AppendList(list);
    EXPECT_EQ("[{\"x\":1},[{\"x\":1}]]\n", list.ToString());
}

TEST(JsonListTest, UnreadableTextThrowsPostConditionAndKeepsTheContent)
{
    JsonList list;
    list.AppendInt32(1);
    // The texts are empty, cut off, and missing a comma. The list is compared after each failure,
    // so a partly parsed array must not replace its content.
    for (const char* text : {"", "[1,", "[1 2]"}) {
        try {
            list.FromString(text);
            FAIL() << text;
        } catch (const Exception::PostCondition& e) {
            EXPECT_THAT(e.what(), StartsWith("PostCondition ok * Line 1, Column ")) << text;
        }
        EXPECT_EQ("[1]\n", list.ToString()) << text;
    }
    // The constructor parses too and fails with the same exception.
    EXPECT_THROW(JsonList("["), Exception::PostCondition);
}

// A list read from an object counts its members but cannot grow.
TEST(JsonListTest, ObjectValuedListFailsInsideJsoncpp)
{
    JsonList list(R"({"a":1,"b":2})");
    EXPECT_EQ(2, list.Count());
    // The error is jsoncpp's own type, so a handler for the Exception types used above would not
    // catch it.
    EXPECT_THROW(list.AppendString("x"), Json::LogicError);
    EXPECT_EQ("{\"a\":1,\"b\":2}\n", list.ToString());
}

// Jsoncpp turns a null value into an array on the first append, so a list read from null can still
// be used.
TEST(JsonListTest, NullListCountsNothingAndGrowsIntoAnArray)
{
    JsonList list("null");
    EXPECT_EQ(0, list.Count());
    list.AppendInt32(1);
    EXPECT_EQ("[1]\n", list.ToString());
}
