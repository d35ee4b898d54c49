// Joining of path parts, and the test for an absolute path.
#include "Oru/Wy/Core/Path.h"

#include <gtest/gtest.h>

#include <utility>

using Oru::Wy::Core::Path::Combine;

TEST(PathTest, CombineJoinsWithOneSlash)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp", "x", "/tmp/x"},
        {"/tmp/", "x", "/tmp/x"},
        {"/tmp", "/x", "/x"},
        {"", "x", "x"},
        {"/tmp", "", "/tmp"},
        {"", "", ""},
        {"/", "x", "/x"},
        {"a", "b/c", "a/b/c"},
        // No normalisation: relative parts and doubled slashes stay as they are.
        {"/tmp", "./x", "/tmp/./x"},
        {"/tmp", "../x", "/tmp/../x"},
        {"/tmp//", "x", "/tmp//x"},
        {"/tmp", "a//b", "/tmp/a//b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Combine(c.first, c.second)) << c.first << " + " << c.second;
}

// Only a path that starts at the root and names something below it counts.
TEST(PathTest, IsRootWantsAnAbsolutePathBelowTheRoot)
{
    using Oru::Wy::Core::Path::IsRoot;
    const std::pair<const char*, bool> cases[] = {
        {"/etc/os-version", true}, {"/a", true}, {"//", true}, {"/", false},
        {"", false},               {"a", false}, {"version.txt", false}, {"./version.txt", false},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(expected, IsRoot(path)) << '"' << path << '"';
}
