// The JSON serialiser and deserialiser over a domain type's converters.
#include "Oru/Common/Serialization/Exception.h"
#include "Oru/Common/Serialization/Json/FromJsonConverter.h"
#include "Oru/Common/Serialization/Json/JsonDeserializer.h"
#include "Oru/Common/Serialization/Json/JsonSerializer.h"
#include "Oru/Common/Serialization/Json/ToJsonConverter.h"
#include "Oru/Common/Serialization/StringBuffer.h"

#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <json/value.h>

#include <stdexcept>
#include <string>

namespace Serialization = Oru::Common::Serialization;
using Serialization::ConversionResult;
using Serialization::StringBuffer;
using Oru::Testing::WhatOf;

namespace {

// What the converters below exchange; "refuse" as a gateway makes them fail.
struct Addresses
{
    std::string gateway;
    std::string box;
};

// Two gateway values steer the failures: "refuse" is reported through the result, while "unclosed"
// reports success with the object still open, so only a check outside the converter can notice it.
class AddressesToJson : public Serialization::Json::ToJsonConverter<Addresses>
{
public:
    ConversionResult To(const Addresses& source, Serialization::Json::Stringer& target) const override
    {
        // Decided before Object() is called, so a refusal leaves nothing in the writer.
        if (source.gateway == "refuse")
            return {false, "gateway refused"};
        target.Object();
        target.Key("Gateway");
        target.Value(source.gateway.c_str());
        if (source.gateway == "unclosed")
            return {true, ""};
        target.Key("PmxUiBox");
        target.Value(source.box.c_str());
        target.CloseObject();
        return {true, ""};
    }
    ConversionResult To(Addresses&& source, Serialization::Json::Stringer& target) const override
    {
        // A named rvalue reference is an lvalue, so this picks the const overload above; passing
        // std::move(source) would make the method call itself without end.
        return To(source, target);
    }
};

class AddressesFromJson : public Serialization::Json::FromJsonConverter<Addresses>
{
public:
    ConversionResult To(const Json::Value& source, Addresses& target) const override
    {
        // The isObject() test has to come first, because looking up a member by name is an error
        // in jsoncpp for an array such as [1]. A missing "Gateway" reads as null and fails
        // isString().
        if (!source.isObject() || !source["Gateway"].isString())
            return {false, "no gateway"};
        if (source["Gateway"].asString() == "throw")
            throw std::logic_error("converter broke");
        target.gateway = source["Gateway"].asString();
        // A missing "PmxUiBox" is no failure and gives an empty box, unlike a missing "Gateway".
        // Both fields are assigned after the checks, so a refusal leaves the target as it was.
        target.box = source.get("PmxUiBox", "").asString();
        return {true, ""};
    }
    ConversionResult To(Json::Value&& source, Addresses& target) const override { return To(source, target); }
};

using AddressesSerializer = Serialization::Serializer<Serialization::Json::SerializerImpl, Addresses, AddressesToJson>;
using AddressesDeserializer =
    Serialization::Deserializer<Serialization::Json::DeserializerImpl, Addresses, AddressesFromJson>;

std::string TextOf(const Serialization::Buffer& buffer)
{
    // Built from the reported size and not up to a terminator, so a size that is one too large
    // shows up as an extra zero byte in the comparison.
    return std::string(buffer.Pointer(), buffer.Size());
}

// A pretty or partial text, or the buffer's size off by its terminator.
TEST(SerializerTest, SerializeGivesTheCompactText)
{
    const AddressesSerializer serializer;
    const auto buffer = serializer.Serialize({"10.0.0.1", "10.0.0.2"});
    EXPECT_EQ(TextOf(*buffer), R"({"Gateway":"10.0.0.1","PmxUiBox":"10.0.0.2"})");
    // Braces, colons and comma take 5 characters, the quoted keys 9 and 10, and the quoted
    // addresses 10 each: 5 + 19 + 20 = 44, with no terminator counted.
    EXPECT_EQ(buffer->Size(), 44u);
}

// A refusal turned into a text, or an open container taken for a finished one.
TEST(SerializerTest, SerializeThrowsForARefusalOrAnOpenContainer)
{
    const AddressesSerializer serializer;
    EXPECT_EQ(WhatOf<Serialization::InvalidConversionException>([&] { serializer.Serialize({"refuse", ""}); }, ""),
              "gateway refused");
    // The converter returned success here, so the exception comes from the check for open
    // containers and not from its result.
    EXPECT_EQ(WhatOf<std::runtime_error>([&] { serializer.Serialize({"unclosed", ""}); }, ""),
              "All objects and arrays shall be closed");
}

// Values lost on the way back, or the converter's result replaced.
TEST(SerializerTest, DeserializeFillsTheTargetThroughTheConverter)
{
    const AddressesDeserializer deserializer;
    Addresses target;
    // The comment inside the text is deliberate input: the parser has to skip it and still deliver
    // both members.
    const auto result =
        deserializer.Deserialize(StringBuffer(R"({"Gateway":"10.0.0.1", /* c */ "PmxUiBox":"10.0.0.2"})"), target);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(target.gateway, "10.0.0.1");
    EXPECT_EQ(target.box, "10.0.0.2");

    // [1] is valid JSON, so parsing succeeds and the converter is the one to refuse; its own
    // message must come back, not the parser's.
    const auto refused = deserializer.Deserialize(StringBuffer("[1]"), target);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.message, "no gateway");
}

// Text that is not JSON thrown at the caller, or handed to the converter.
TEST(SerializerTest, DeserializeOfTextThatIsNotJsonFails)
{
    const AddressesDeserializer deserializer;
    Addresses target{"kept", "kept"};
    for (const char* text : {"{", "", "{\"Gateway\":}", "nonsense"}) {
        // Starts as a success, so a call that throws before assigning also fails the two
        // expectations below.
        ConversionResult result{true, ""};
        EXPECT_NO_THROW(result = deserializer.Deserialize(StringBuffer(text), target)) << text;
        EXPECT_FALSE(result.success) << text;
        EXPECT_EQ(result.message, "The input could not be parsed by the deserializer") << text;
    }
    EXPECT_EQ(target.gateway, "kept");
}

// A converter's own exception swallowed.
TEST(SerializerTest, ConvertersOtherExceptionsReachTheCaller)
{
    const AddressesDeserializer deserializer;
    Addresses target;
    // The text parses, so the exception can only start in the converter, and it must arrive with
    // its type instead of becoming a failed result.
    EXPECT_THROW(deserializer.Deserialize(StringBuffer(R"({"Gateway":"throw"})"), target), std::logic_error);
}

// The exception hierarchy and texts the callers catch by.
TEST(SerializerTest, ExceptionsCarryTheirMessage)
{
    const Serialization::InvalidFormatException format("bad text");
    // Read through the base reference to show that a handler for Exception still gets the derived
    // object's text.
    const Serialization::Exception& base = format;
    EXPECT_STREQ(base.what(), "bad text");
    EXPECT_STREQ(AddressesToJson().GetLastConversionError(), "");
}

} // namespace
