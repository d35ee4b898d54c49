// Joining of path parts.
#include "Oru/Wy/Core/Path.h"

#include <gtest/gtest.h>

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
