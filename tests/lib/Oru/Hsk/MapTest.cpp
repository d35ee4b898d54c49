// The ordered visitor of Oru::Hsk::Map.
#include "Oru/Hsk/Map.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Oru::Hsk::Map;

TEST(MapTest, ForEachVisitsInAscendingKeyOrder)
{
    Map<std::string, int> map;
    // The keys go in as b, a, c, so a visit in insertion order would not match the expected one.
    map["b"] = 2;
    map["a"] = 1;
    map["c"] = 3;
    std::vector<std::pair<std::string, int>> visited;
    map.ForEach([&visited](const std::pair<std::string, int>& entry) { visited.push_back(entry); });
    const std::vector<std::pair<std::string, int>> expected{{"a", 1}, {"b", 2}, {"c", 3}};
    EXPECT_EQ(expected, visited);
}

TEST(MapTest, EmptyFunctionFailsOnlyWhenThereIsAnEntry)
{
    Map<std::string, std::string> map;
    // The braces make an empty std::function. ForEach does not look at it up front, so with no
    // entry it is never called and nothing fails.
    EXPECT_NO_THROW(map.ForEach({}));
    map["PATH"] = "/bin";
    // One entry is enough to call the empty function, and the standard library's exception reaches
    // the caller unchanged.
    EXPECT_THROW(map.ForEach({}), std::bad_function_call);
}
