// Start-up errors: their text and their JSON form.
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Serialization/Json/JsonObjectsFactory.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializationError.h"

#include <gtest/gtest.h>

#include <string>

using Oru::Wy::Core::JsonObjectsFactory;
using Oru::Wy::Qt::Core::InitializationError;

namespace {

struct TextCase
{
    const char* name;
    InitializationError error;
    const char* expected;
};

class InitializationErrorTextTest : public ::testing::TestWithParam<TextCase>
{
};

// A separator without a title, or the title lost.
TEST_P(InitializationErrorTextTest, ToStringJoinsTitleAndMessage)
{
    EXPECT_EQ(GetParam().error.ToString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, InitializationErrorTextTest,
                         ::testing::Values(TextCase{"Both", InitializationError("T", "M"), "T. M"},
                                           TextCase{"MessageOnly", InitializationError("M"), "M"},
                                           TextCase{"EmptyTitle", InitializationError("", "M"), "M"},
                                           TextCase{"EmptyMessage", InitializationError("T", ""), "T. "}),
                         [](const auto& info) { return std::string(info.param.name); });

// Flags that do not follow the texts, or a display flag that starts off.
TEST(InitializationErrorTest, AccessorsAndDisplayFlag)
{
    InitializationError error("T", "");
    EXPECT_TRUE(error.HasTitle());
    EXPECT_FALSE(error.HasMessage());
    EXPECT_EQ(error.Title(), "T");
    EXPECT_TRUE(error.Display());
    error.SetDisplay(false);
    EXPECT_FALSE(error.Display());
}

// An empty title written, a message left out when empty, or the display flag serialised.
TEST(InitializationErrorTest, SerializeWritesTheTitleOnlyWhenThereIsOne)
{
    const JsonObjectsFactory factory;
    EXPECT_EQ(InitializationError("M").Serialize(factory)->ToString(), "{\"message\":\"M\"}\n");
    EXPECT_EQ(InitializationError("T", "").Serialize(factory)->ToString(), "{\"message\":\"\",\"title\":\"T\"}\n");
}

// A title cleared by an object without one, or a missing message accepted.
TEST(InitializationErrorTest, DeserializeKeepsTheTitleAndRequiresTheMessage)
{
    const JsonObjectsFactory factory;
    InitializationError error("Old", "old");
    error.Deserialize(factory.CreateObject(R"({"message":"new"})"));
    EXPECT_EQ(error.ToString(), "Old. new");
    error.Deserialize(factory.CreateObject(R"({"title":"T","message":"M"})"));
    EXPECT_EQ(error.ToString(), "T. M");
    EXPECT_THROW(error.Deserialize(factory.CreateObject(R"({"title":"X"})")), Oru::Wy::Core::BaseException);
    EXPECT_EQ(error.Title(), "X") << "the title may be replaced before the message fails";
    EXPECT_THROW(error.Deserialize(factory.CreateObject(R"({"message":3})")), Oru::Wy::Core::BaseException);
}

} // namespace
