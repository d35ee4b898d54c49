// The default names of objects and the defaults of commands.
#include "Oru/Wy/Core/Threading/ICommand.h"
#include "Oru/Wy/Core/Threading/IObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace Oru::Wy::Qt::Core {
// Pins down the names an object reports by default and the default behaviour of commands. The name
// cases build objects of differently placed classes through a factory and compare all three names
// with one expected string. The remaining tests override a single virtual and check that the names
// stay independent, while inequality follows the overridden equality.
class Process : public Oru::Wy::Core::IObject
{
};
} // namespace Oru::Wy::Qt::Core

// Declared outside any namespace, so its name has no qualifier to cut off.
class GlobalObject : public Oru::Wy::Core::IObject
{
};

namespace {

class Outer
{
public:
    class Inner : public Oru::Wy::Core::IObject
    {
    };
};

class Base : public Oru::Wy::Core::IObject
{
};

class Derived : public Base
{
};

class SelfNamed : public Oru::Wy::Core::IObject
{
public:
    std::string TypeName() const override { return "Custom"; }
};

class PlainCommand : public Oru::Wy::Core::ICommand
{
public:
    void Execute() override {}
};

class AlwaysEqualCommand : public Oru::Wy::Core::ICommand
{
public:
    void Execute() override {}
    bool operator==(const ICommand& /*other*/) override { return true; }
};

struct NameCase
{
    // Also becomes the test name's suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* label;
    // A function instead of a ready object, because googletest copies the parameters and a
    // unique_ptr cannot be copied.
    std::function<std::unique_ptr<Oru::Wy::Core::IObject>()> make;
    const char* expected;
};

// Googletest finds this by argument-dependent lookup and prints the label instead of the struct's
// raw bytes.
void PrintTo(const NameCase& value, std::ostream* out)
{
    *out << value.label;
}

class ObjectNameTest : public testing::TestWithParam<NameCase>
{
};

} // namespace

// Each name is the dynamic type's class name, namespaces and enclosing classes cut off.
TEST_P(ObjectNameTest, AllThreeNamesAreTheDynamicClassName)
{
    const std::unique_ptr<Oru::Wy::Core::IObject> object = GetParam().make();
    EXPECT_EQ(GetParam().expected, object->TypeName());
    EXPECT_EQ(GetParam().expected, object->ToString());
    EXPECT_EQ(GetParam().expected, object->ToDisplayString());
}

// The last argument names each instance by its label: "Nested" runs as
// Types/ObjectNameTest.AllThreeNamesAreTheDynamicClassName/Nested.
INSTANTIATE_TEST_SUITE_P(
    Types, ObjectNameTest,
    testing::Values(
        NameCase{"Namespaced", [] { return std::make_unique<Oru::Wy::Qt::Core::Process>(); }, "Process"},
        NameCase{"Global", [] { return std::make_unique<GlobalObject>(); }, "GlobalObject"},
        NameCase{"Anonymous", [] { return std::make_unique<Base>(); }, "Base"},
        NameCase{"Nested", [] { return std::make_unique<Outer::Inner>(); }, "Inner"},
        // Named through a base pointer: the static type would give "Base".
        NameCase{"ThroughBase", []() -> std::unique_ptr<Oru::Wy::Core::IObject> { return std::make_unique<Derived>(); },
                 "Derived"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// Overriding one name leaves the other two at their default.
TEST(ObjectTest, AnOverriddenNameDoesNotChangeTheOthers)
{
    const SelfNamed object;
    const Oru::Wy::Core::IObject& asObject = object;
    EXPECT_EQ("Custom", asObject.TypeName());
    EXPECT_EQ("SelfNamed", asObject.ToString());
    EXPECT_EQ("SelfNamed", asObject.ToDisplayString());
}

TEST(CommandTest, DefaultCommandExecutesAndEqualsNothingNotEvenItself)
{
    PlainCommand first;
    PlainCommand second;
    EXPECT_TRUE(first.CanExecute());
    // The same object stands on both sides: a default that compared addresses would return true
    // here.
    EXPECT_FALSE(first == first);
    EXPECT_FALSE(first == second);
    EXPECT_TRUE(first != first);
    EXPECT_TRUE(first != second);
    EXPECT_EQ("PlainCommand", first.TypeName());
}

// operator!= must negate the overriding operator==, not the default one.
TEST(CommandTest, InequalityFollowsAnOverriddenEquality)
{
    AlwaysEqualCommand command;
    PlainCommand other;
    Oru::Wy::Core::ICommand& asCommand = command;
    // A PlainCommand equals nothing by default, so true can only come from the override, reached
    // through the base reference.
    EXPECT_TRUE(asCommand == other);
    EXPECT_FALSE(asCommand != other);
}
