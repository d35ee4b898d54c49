// Query items at a separator, and the choice of the separator among candidates.
#include "Oru/DevireController/Web/QueryItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Oru::DevireController::Communication::FindSeparator;
using Oru::DevireController::Communication::SplitItems;

// A trailing separator must not add an empty item; inner and leading ones must.
TEST(QueryItemsTest, SplitItems)
{
    const struct
    {
        const char* name;
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"empty text", "", {}},
        {"one item", "a", {"a"}},
        {"two items", "a,b", {"a", "b"}},
        {"trailing separator", "a,", {"a"}},
        {"only a separator", ",", {""}},
        {"leading separator", ",b", {"", "b"}},
        {"empty middle item", "a,,c", {"a", "", "c"}},
        {"two trailing separators", "a,,", {"a", ""}},
        {"other separators stay", "a+b,c", {"a+b", "c"}},
    };
    for (const auto& c : cases) {
        const auto items = SplitItems(c.text, ',');
        EXPECT_EQ(c.items, std::vector<std::string>(items.begin(), items.end())) << c.name;
    }
}

TEST(QueryItemsTest, FindSeparatorTakesTheFirstCandidatePresent)
{
    EXPECT_EQ(' ', FindSeparator("a 1,2", " ,+"));
    EXPECT_EQ(',', FindSeparator("a+1,2", " ,+"));
    EXPECT_EQ('+', FindSeparator("a+1", " ,+"));
    EXPECT_EQ('\0', FindSeparator("a1", " ,+"));
    EXPECT_EQ('\0', FindSeparator("", " ,+"));
}

} // namespace
