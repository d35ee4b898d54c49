// The module's script libraries StringExtensions and ObjectNameGenerator, run by the QML engine.
#include "support/QmlModuleTesting.h"

#include <gtest/gtest.h>

using Oru::Testing::ModuleWindowTest;

namespace {

// One row of the table below. The members are plain literals, so a row is built in place without
// any setup.
struct ScriptCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits or underscores alone.
    const char* name;
    // A script expression, evaluated with the module imported and the items of the window
    // below in scope.
    const char* expression;
    // Compared as text: the number 42 is expected as "42", and an exception as "threw " followed
    // by its message.
    const char* expected;
};

// googletest finds this overload by argument lookup and uses it in failure output; otherwise it
// would print the struct's raw bytes, which are pointers.
void PrintTo(const ScriptCase& value, std::ostream* out)
{
    *out << value.name;
}

class ScriptLibrariesTest : public ModuleWindowTest, public ::testing::WithParamInterface<ScriptCase>
{
};

// root (named "root") > unnamed > leaf; root > named > child; unnamed > deep, whose
// ancestors have no names; a lone item without a parent.
TEST_P(ScriptLibrariesTest, Evaluates)
{
    // The expression lands inside a function, so describe() can catch what it throws and the
    // result property still gets a text. The first raw string ends after "return " and the second
    // starts with the closing brace and bracket. The explicit QByteArray is needed because two
    // char pointers cannot be added.
    const QByteArray content = QByteArray(R"(
        objectName: "window"
        function describe(f) { try { return String(f()) } catch (e) { return "threw " + e.message } }
        property string result: describe(function() { return )") + GetParam().expression + R"( })
        property Item lone: Item {}
        Item { id: root; objectName: "root"
            Item { Item { id: leaf } }
            Item { id: named; objectName: "named"; Item { id: child } }
        }
        Item { id: unnamed; Item { id: deep } })";
    // Content that does not load ends the test here, before the window's property is read.
    ASSERT_TRUE(Show(content));
    EXPECT_EQ(window->property("result").toString(), QString::fromUtf8(GetParam().expected));
}

// Two rows set limits on the walk up the parents: generate(leaf, named, 'ok') gives "root.ok",
// since leaf's nearest named ancestor wins though it is not the root passed in, while deep has no
// named ancestor and takes the name of the root passed in.
INSTANTIATE_TEST_SUITE_P(
    , ScriptLibrariesTest,
    ::testing::Values(
        ScriptCase{"PascalCaseOfHyphenAndUnderscore", "StringExtensions.toPascalCase('alpha-beta_gamma')", "AlphaBetaGamma"},
        ScriptCase{"PascalCaseDropsPunctuation", "StringExtensions.toPascalCase('hello, WORLD!')", "HelloWorld"},
        ScriptCase{"PascalCaseOfANumber", "StringExtensions.toPascalCase(42)", "42"},
        ScriptCase{"CamelCaseOfTwoWords", "StringExtensions.toCamelCase('Hello World')", "helloWorld"},
        ScriptCase{"CamelCaseDropsZeroDigits", "StringExtensions.toCamelCase('Item 0 here')", "itemHere"},
        ScriptCase{"GenerateNullRoot", "ObjectNameGenerator.generate(leaf, null, 'x')", "threw root item cannot be null"},
        ScriptCase{"GenerateUnnamedRoot", "ObjectNameGenerator.generate(leaf, unnamed, 'x')",
                   "threw root must have a non empty object name"},
        ScriptCase{"GenerateEmptyName", "ObjectNameGenerator.generate(leaf, root, '')", "threw name cannot be empty"},
        ScriptCase{"GenerateChecksRootBeforeName", "ObjectNameGenerator.generate(leaf, unnamed, '')",
                   "threw root must have a non empty object name"},
        ScriptCase{"GenerateNearestNamedAncestor", "ObjectNameGenerator.generate(child, root, 'ok')", "named.ok"},
        ScriptCase{"GenerateUnnamedAncestorsGiveTheRoot", "ObjectNameGenerator.generate(deep, named, 'ok')", "named.ok"},
        ScriptCase{"GenerateWithoutParentGivesTheRoot", "ObjectNameGenerator.generate(lone, root, 'ok')", "root.ok"},
        ScriptCase{"GenerateSkipsUnnamedParents", "ObjectNameGenerator.generate(leaf, named, 'ok')", "root.ok"},
        ScriptCase{"ExceptionTextHasMessageAndStack",
                   "(function() { try { ObjectNameGenerator.generate(leaf, null, 'x') } catch (e) {"
                   " return e.toString().split('\\n')[0] + '|' + (e.errorStack.length > 0) } })()",
                   "root item cannot be null|true"},
        ScriptCase{"GetNameWithNamedParent", "ObjectNameGenerator.getName(root, 'key')", "root.key"},
        ScriptCase{"GetNameWithUnnamedParent", "ObjectNameGenerator.getName(unnamed, 'key')", "key"},
        ScriptCase{"GetNameWithoutParent", "ObjectNameGenerator.getName(null, 'key')", "key"}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

} // namespace
