// Typed properties, equality and text form of jsoncpp-backed objects.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Serialization/Json/JsonList.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObject.h"

#include "support/ExceptionText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using Oru::Wy::Core::ISerializedObject;
using Oru::Wy::Core::JsonList;
using Oru::Wy::Core::JsonObject;
namespace Exception = Oru::Wy::Core::Exception;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

using Getter = std::function<void(const JsonObject&, const std::string&)>;

// Every getter with its type word.
const std::pair<const char*, Getter> getters[] = {
    {"Object", [](const JsonObject& o, const std::string& n) { o.GetObjectProperty(n); }},
    {"String", [](const JsonObject& o, const std::string& n) { o.GetStringProperty(n); }},
    {"Int32", [](const JsonObject& o, const std::string& n) { o.GetInt32Property(n); }},
    {"Int64", [](const JsonObject& o, const std::string& n) { o.GetInt64Property(n); }},
    {"UInt32", [](const JsonObject& o, const std::string& n) { o.GetUInt32Property(n); }},
    {"UInt64", [](const JsonObject& o, const std::string& n) { o.GetUInt64Property(n); }},
    {"Bool", [](const JsonObject& o, const std::string& n) { o.GetBoolProperty(n); }},
    {"Float", [](const JsonObject& o, const std::string& n) { o.GetFloatProperty(n); }},
    {"Double", [](const JsonObject& o, const std::string& n) { o.GetDoubleProperty(n); }},
    {"List", [](const JsonObject& o, const std::string& n) { o.GetListProperty(n); }},
};

// Gives the exception's message, or the marker when the call succeeds. GettersCheckTheType relies
// on the marker to recognise an accepted type.
std::string InvalidArgumentOf(const std::function<void()>& f)
{
    return Oru::Testing::WhatOf<Exception::InvalidArgument>(f, "<no InvalidArgument>");
}

} // namespace

// A new object is an empty JSON object and prints as {}, not as the null that a default jsoncpp
// value would give.
TEST(JsonObjectTest, NewObjectIsEmptyCompactText)
{
    const JsonObject object;
    EXPECT_EQ("{}\n", object.ToString());
    EXPECT_TRUE(object.IsEmpty());
}

TEST(JsonObjectTest, ToStringIsCompactAndSortedByKey)
{
    JsonObject object;
    // Set in reverse order, because jsoncpp keeps members sorted by name and the text must not
    // show the order of the calls.
    object.SetStringProperty("b", "x");
    object.SetInt32Property("a", 1);
    EXPECT_EQ("{\"a\":1,\"b\":\"x\"}\n", object.ToString());
    EXPECT_FALSE(object.IsEmpty());

    JsonObject nested;
    nested.SetObjectProperty("o", object);
    JsonList list;
    list.AppendBool(true);
    // The quote inside the string must come out escaped, or the text could not be parsed again.
    list.AppendString("q\"");
    nested.SetListProperty("l", list);
    nested.SetNullProperty("n");
    EXPECT_EQ("{\"l\":[true,\"q\\\"\"],\"n\":null,\"o\":{\"a\":1,\"b\":\"x\"}}\n", nested.ToString());
}

// The non-const index operator of jsoncpp inserts a null member for an unknown name. Comparing the
// text before and after catches a lookup that goes through it.
TEST(JsonObjectTest, ReadingAMissingPropertyAddsNothing)
{
    JsonObject object;
    object.SetInt32Property("a", 1);
    const std::string before = object.ToString();
    EXPECT_FALSE(object.HasProperty("missing"));
    EXPECT_EQ("Property \"missing\" not found", InvalidArgumentOf([&] { object.GetStringProperty("missing"); }));
    EXPECT_EQ(before, object.ToString());
}

// Every getter refuses a missing and a null property alike, with the same message.
TEST(JsonObjectTest, NullPropertyIsNotFound)
{
    JsonObject object;
    object.SetNullProperty("gone");
    EXPECT_FALSE(object.HasProperty("gone"));
    for (const auto& [type, get] : getters) {
        EXPECT_EQ("Property \"gone\" not found", InvalidArgumentOf([&, &get = get] { get(object, "gone"); })) << type;
        EXPECT_EQ("Property \"none\" not found", InvalidArgumentOf([&, &get = get] { get(object, "none"); })) << type;
    }
    // The null member is still stored and printed, although HasProperty and the getters treat it
    // as absent.
    EXPECT_EQ("{\"gone\":null}\n", object.ToString());
}

TEST(JsonObjectTest, GettersCheckTheType)
{
    // The numbers sit on type borders: 2147483648 is one more than the largest signed 32-bit
    // integer, and 18446744073709551615 is the largest unsigned 64-bit one.
    const JsonObject object(R"({"s":"x","i":3,"whole":3.0,"half":3.5,"neg":-1,"big":2147483648,
                               "huge":18446744073709551615,"b":true,"o":{},"l":[],"one":1})");
    struct Case
    {
        const char* name;
        // Type words from the getters table that must succeed for this property; every other
        // getter in the table must throw.
        std::vector<const char*> accepted;
    };
    // Whole numbers pass for each integer type whose range holds them, so 3.0 reads as Int32 but
    // 3.5 does not, and big fails only Int32 among the integers. Numbers also read as Float and
    // Double, even huge, which a float cannot hold exactly. A bool is not taken as a number,
    // although jsoncpp itself could convert it.
    const Case cases[] = {
        {"s", {"String"}},
        {"i", {"Int32", "Int64", "UInt32", "UInt64", "Float", "Double"}},
        {"whole", {"Int32", "Int64", "UInt32", "UInt64", "Float", "Double"}},
        {"half", {"Float", "Double"}},
        {"neg", {"Int32", "Int64", "Float", "Double"}},
        {"big", {"Int64", "UInt32", "UInt64", "Float", "Double"}},
        {"huge", {"UInt64", "Float", "Double"}},
        {"b", {"Bool"}},
        {"o", {"Object"}},
        {"l", {"List"}},
        {"one", {"Int32", "Int64", "UInt32", "UInt64", "Float", "Double"}},
    };
    // The loops try 11 properties with 10 getters, so 110 pairs are checked and a getter that
    // accepts too much is caught as surely as one that accepts too little.
    for (const Case& c : cases) {
        for (const auto& [type, get] : getters) {
            // The words are compared as std::string, since == on two const char pointers compares
            // addresses. The init capture copies the structured binding, which a lambda cannot
            // portably capture directly before C++20.
            const bool accepted = std::find_if(c.accepted.begin(), c.accepted.end(), [type = type](const char* t) {
                                      return std::string(t) == type;
                                  }) != c.accepted.end();
            // Unlike the message for a list element, the one for a property has no full stop at
            // its end.
            const std::string message = InvalidArgumentOf([&, &get = get] { get(object, c.name); });
            if (accepted)
                EXPECT_EQ("<no InvalidArgument>", message) << c.name << " as " << type;
            else
                EXPECT_EQ("Property \"" + std::string(c.name) + "\" is not of type " + type, message)
                    << c.name << " as " << type;
        }
    }
    // An accepted number is converted to the type asked for: 3.0 becomes the integer 3, and the
    // integer 3 becomes 3.0.
    EXPECT_EQ(3, object.GetInt32Property("whole"));
    EXPECT_DOUBLE_EQ(3.0, object.GetDoubleProperty("i"));
    EXPECT_EQ(2147483648u, object.GetUInt32Property("big"));
}

TEST(JsonObjectTest, SettersAndGettersRoundTrip)
{
    JsonObject object;
    // The two escaped bytes are one UTF-8 character, and they must come back unchanged. The x
    // after them is no hex digit, so it ends the escape.
    object.SetStringProperty("s", "t\xC3\xA9xt");
    // The integers are the extremes of their types, where a narrower type or a lost sign in
    // between would change the value.
    object.SetInt32Property("i32", std::numeric_limits<int>::min());
    object.SetInt64Property("i64", std::numeric_limits<long long>::min());
    object.SetUInt32Property("u32", std::numeric_limits<unsigned int>::max());
    object.SetUInt64Property("u64", std::numeric_limits<unsigned long long>::max());
    object.SetBoolProperty("b", false);
    object.SetFloatProperty("f", 1.5f);
    object.SetDoubleProperty("d", 0.1);

    // A second object parses the text, so the values must survive printing and parsing and not
    // just storage. 0.1 has no exact binary form, so it returns equal only if enough digits are
    // printed.
    const JsonObject read(object.ToString());
    EXPECT_EQ("t\xC3\xA9xt", read.GetStringProperty("s"));
    EXPECT_EQ(std::numeric_limits<int>::min(), read.GetInt32Property("i32"));
    EXPECT_EQ(std::numeric_limits<long long>::min(), read.GetInt64Property("i64"));
    EXPECT_EQ(std::numeric_limits<unsigned int>::max(), read.GetUInt32Property("u32"));
    EXPECT_EQ(std::numeric_limits<unsigned long long>::max(), read.GetUInt64Property("u64"));
    EXPECT_FALSE(read.GetBoolProperty("b"));
    EXPECT_EQ(1.5f, read.GetFloatProperty("f"));
    EXPECT_EQ(0.1, read.GetDoubleProperty("d"));

    // Setting an existing name replaces its value.
    object.SetStringProperty("s", "replaced");
    EXPECT_EQ("replaced", object.GetStringProperty("s"));
}

// A float is widened, so the text shows the double nearest to it with 17 digits.
TEST(JsonObjectTest, FloatIsStoredWidened)
{
    JsonObject object;
    object.SetFloatProperty("f", 0.1f);
    EXPECT_EQ("{\"f\":0.10000000149011612}\n", object.ToString());
    // Narrowing the stored double gives back the same float, because the widening lost nothing.
    EXPECT_EQ(0.1f, object.GetFloatProperty("f"));
}

// Objects never share state: not through getters, setters or copies.
TEST(JsonObjectTest, ValuesAreCopiedInAndOut)
{
    JsonObject inner;
    inner.SetInt32Property("x", 1);
    JsonObject outer;
    outer.SetObjectProperty("inner", inner);
    // The change comes after the store, so outer must still hold 1.
    inner.SetInt32Property("x", 2);
    EXPECT_EQ(1, outer.GetObjectProperty("inner")->GetInt32Property("x"));

    // The getter hands out a separate object: writing 3 to it leaves outer at 1.
    auto read = outer.GetObjectProperty("inner");
    read->SetInt32Property("x", 3);
    EXPECT_EQ(1, outer.GetObjectProperty("inner")->GetInt32Property("x"));

    // Copy construction and assignment are tested apart, since a member-wise copy of a shared
    // pointer in either would let the new property appear in outer.
    JsonObject copy(outer);
    copy.SetStringProperty("added", "y");
    EXPECT_FALSE(outer.HasProperty("added"));
    JsonObject assigned;
    assigned = outer;
    assigned.SetStringProperty("added", "z");
    EXPECT_FALSE(outer.HasProperty("added"));
    // Compares the pointers, not the contents: each object must own its own value.
    EXPECT_NE(outer.Value(), assigned.Value());

    // Lists follow the same rule, so the second append does not reach the stored one.
    JsonList list;
    list.AppendInt32(1);
    outer.SetListProperty("l", list);
    list.AppendInt32(2);
    EXPECT_EQ(1, outer.GetListProperty("l")->Count());
}

// The copy must be taken before the member self is added. Otherwise the nested object could hold a
// self of its own, and the text would differ.
TEST(JsonObjectTest, ObjectStoredIntoItselfIsACopyOfItsFormerSelf)
{
    JsonObject object;
    object.SetInt32Property("a", 1);
    object.SetObjectProperty("self", object);
    EXPECT_EQ("{\"a\":1,\"self\":{\"a\":1}}\n", object.ToString());
}

// The order of members does not matter, but the order of array elements does: [1,2] and [2,1]
// differ.
TEST(JsonObjectTest, EqualityIsDeep)
{
    const JsonObject a(R"({"x":1,"y":{"z":[1,2]}})");
    const JsonObject b(R"({"y":{"z":[1,2]},"x":1})");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a == JsonObject(R"({"x":1,"y":{"z":[2,1]}})"));

    // Parsed small numbers are signed, so an unsigned one differs.
    JsonObject unsignedOne;
    // Jsoncpp compares the stored type before the number, so 1 set as unsigned is not equal to 1
    // read from text. Objects built by setters match parsed ones only if the setter stores the
    // type the parser picks.
    unsignedOne.SetUInt32Property("x", 1);
    EXPECT_FALSE(unsignedOne == JsonObject(R"({"x":1})"));
    EXPECT_TRUE(unsignedOne != JsonObject(R"({"x":1})"));
    JsonObject signedOne;
    signedOne.SetInt32Property("x", 1);
    EXPECT_TRUE(signedOne == JsonObject(R"({"x":1})"));
}

// A failed parse throws the parser's messages and keeps what the object held.
TEST(JsonObjectTest, UnreadableTextThrowsPostConditionAndKeepsTheContent)
{
    JsonObject object;
    object.SetInt32Property("kept", 1);
    // The third text fails only after a has been read, so it shows that members parsed before the
    // error are not merged into the object.
    for (const char* text : {"", "{\"a\":1", "{\"a\":1,\"b\":}", "nonsense"}) {
        try {
            object.FromString(text);
            FAIL() << text;
        } catch (const Exception::PostCondition& e) {
            EXPECT_THAT(e.what(), StartsWith("PostCondition ok * Line 1, Column ")) << text;
        }
        EXPECT_EQ("{\"kept\":1}\n", object.ToString()) << text;
    }
    // Construction from text fails in the same way, so no object with half-read content comes into
    // being.
    EXPECT_THROW(JsonObject("{"), Exception::PostCondition);
}

// The reader runs at jsoncpp's defaults: comments, extra text and duplicate keys pass.
TEST(JsonObjectTest, ReaderUsesDefaultSettings)
{
    const JsonObject commented("// head\n{\"a\":1}");
    EXPECT_EQ(1, commented.GetInt32Property("a"));
    // The comment is kept with the value and printed again, so the text form of a parsed object is
    // not always compact JSON.
    EXPECT_THAT(commented.ToString(), HasSubstr("// head"));
    // Reading stops after the first complete value, and what follows is ignored.
    EXPECT_EQ(1, JsonObject("{\"a\":1} trailing").GetInt32Property("a"));
    // The later of two members with the same name wins.
    EXPECT_EQ(2, JsonObject("{\"a\":1,\"a\":2}").GetInt32Property("a"));
}

// Only the number of members or elements counts, not the kind of value, so null and the number 5
// are empty too. A member holding null does count, even though HasProperty would deny it.
TEST(JsonObjectTest, IsEmptyMeansNoMembers)
{
    EXPECT_TRUE(JsonObject("{}").IsEmpty());
    EXPECT_TRUE(JsonObject("null").IsEmpty());
    EXPECT_TRUE(JsonObject("[]").IsEmpty());
    EXPECT_TRUE(JsonObject("5").IsEmpty());
    EXPECT_FALSE(JsonObject("[1]").IsEmpty());
    EXPECT_FALSE(JsonObject("{\"a\":null}").IsEmpty());
}

// An object read from an array prints but refuses every property operation.
TEST(JsonObjectTest, ArrayValuedObjectFailsInsideJsoncpp)
{
    JsonObject object("[1,2]");
    EXPECT_EQ("[1,2]\n", object.ToString());
    // Even the query throws, and with jsoncpp's own error type instead of InvalidArgument. The
    // text is compared again at the end to show that the refused setter left the array unchanged.
    EXPECT_THROW(object.HasProperty("a"), Json::LogicError);
    EXPECT_THROW(object.GetStringProperty("a"), Json::LogicError);
    EXPECT_THROW(object.SetStringProperty("a", "x"), Json::LogicError);
    EXPECT_EQ("[1,2]\n", object.ToString());
}

// Value hands out a pointer to the live value, not a copy as the getters do, so a write through it
// changes the object itself.
TEST(JsonObjectTest, ValueIsSharedOnlyThroughValue)
{
    JsonObject object;
    const auto value = object.Value();
    (*value)["a"] = 5;
    EXPECT_EQ(5, object.GetInt32Property("a"));
}
