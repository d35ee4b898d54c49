// The bounds-checked index of Oru::Hsk::List.
#include "Oru/Hsk/HskException.h"
#include "Oru/Hsk/List.h"

#include <gtest/gtest.h>

#include <string>

using Oru::Hsk::HskException;
using Oru::Hsk::List;

TEST(ListTest, IndexReadsEveryElementInOrder)
{
    List<std::string> list{"a", "b"};
    // Appending after the initializer list checks that both ways of filling share one order: the
    // new element is found at index 2.
    list.push_back("c");
    EXPECT_EQ(3u, list.size());
    EXPECT_EQ("a", list[0]);
    EXPECT_EQ("c", list[2]);
    std::string joined;
    for (const std::string& item : list)
        joined += item;
    EXPECT_EQ("abc", joined);
}

// The whole 64-bit index is checked and printed, not a truncated one.
TEST(ListTest, IndexOutsideThrowsOutOfBound)
{
    const List<int> list{1, 2, 3};
    // Cut to 32 bits, the last two indexes would become 0 and 1, both valid in a list of three,
    // and the access would wrongly succeed. Index 3 equals the size and is the first one past the
    // end.
    for (const auto& [index, message] : {std::pair<int64_t, const char*>{-1, "Out of bound -1"},
                                         {3, "Out of bound 3"},
                                         {int64_t{1} << 32, "Out of bound 4294967296"},
                                         {(int64_t{1} << 32) + 1, "Out of bound 4294967297"}}) {
        try {
            // The list is const, so this goes through the read-only access.
            list[index];
            FAIL() << index;
        } catch (const HskException& e) {
            EXPECT_STREQ(message, e.what());
        }
    }
    // An empty list has no valid index, not even 0.
    EXPECT_THROW(List<int>()[0], HskException);
}
