// Splitting at a separator: empty pieces where separators meet or lead, none after a trailing one.
#include "Oru/DevireController/Web/Split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Oru::DevireController::Communication::FindSeparator;
using Oru::DevireController::Communication::Split;

namespace {

struct SplitCase
{
    const char* name;
    const char* text;
    std::vector<std::string> pieces;
};

// Catches a splitter that drops empty pieces, or adds one after a trailing separator.
TEST(SplitTest, PiecesBetweenSeparators)
{
    const SplitCase cases[] = {
        {"empty text", "", {}},
        {"no separator", "abc", {"abc"}},
        {"one in the middle", "a=b", {"a", "b"}},
        {"trailing", "a=", {"a"}},
        {"leading", "=b", {"", "b"}},
        {"two", "a=b=c", {"a", "b", "c"}},
        {"adjacent", "a==b", {"a", "", "b"}},
        {"separator alone", "=", {""}},
        {"two trailing", "a==", {"a", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string_view> pieces = Split(c.text, '=');
        EXPECT_EQ(c.pieces, std::vector<std::string>(pieces.begin(), pieces.end()));
    }
}

TEST(SplitTest, FindSeparatorTakesTheFirstCandidatePresent)
{
    EXPECT_EQ(' ', FindSeparator("a 1,2", " ,+"));
    EXPECT_EQ(',', FindSeparator("a+1,2", " ,+"));
    EXPECT_EQ('+', FindSeparator("a+1", " ,+"));
    EXPECT_EQ('\0', FindSeparator("a1", " ,+"));
    EXPECT_EQ('\0', FindSeparator("", " ,+"));
}

} // namespace
