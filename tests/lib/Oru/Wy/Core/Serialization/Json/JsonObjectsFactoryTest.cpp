// Making objects and lists, empty or read from text.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObjectsFactory.h"

#include <gtest/gtest.h>

using Oru::Wy::Core::JsonObjectsFactory;
namespace Exception = Oru::Wy::Core::Exception;

// Checks the JSON factory by the text or contents of what it makes: filling one created object
// must leave another untouched, and text must be parsed into a readable object or list.
TEST(JsonObjectsFactoryTest, MakesIndependentEmptyOnes)
{
    const JsonObjectsFactory factory;
    const auto first = factory.CreateObject();
    const auto second = factory.CreateObject();
    first->SetStringProperty("a", "x");
    EXPECT_EQ("{}\n", second->ToString());
    EXPECT_EQ("[]\n", factory.CreateList()->ToString());
}

TEST(JsonObjectsFactoryTest, ReadsText)
{
    const JsonObjectsFactory factory;
    EXPECT_EQ("x", factory.CreateObject(R"({"a":"x"})")->GetStringProperty("a"));
    EXPECT_EQ(2, factory.CreateList("[1,2]")->Count());
    // Empty text throws like truncated text; an empty object comes only from the call without an
    // argument.
    EXPECT_THROW(factory.CreateObject(""), Exception::PostCondition);
    EXPECT_THROW(factory.CreateObject("{"), Exception::PostCondition);
    EXPECT_THROW(factory.CreateList("[1,"), Exception::PostCondition);
}
