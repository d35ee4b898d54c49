// Enumeration, lookup and copying of packed length-prefixed strings.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/PStringCollectionView.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using Oru::Wy::Core::PStringCollectionView;
namespace Exception = Oru::Wy::Core::Exception;

namespace {

using Entries = std::vector<std::pair<int, std::string>>;

// Walks byte buffers in which a length byte precedes each string, and checks what the view reports
// for indexes, lookups, copies and broken entries. Most tests build a view over a small array and
// gather index and text pairs through a callback, which returns true to go on and false to stop.
// The texts are copied into std::string, so the gathered entries do not depend on the buffer.
// Bounds are checked as the walk reaches an entry, so a broken buffer can deliver some strings
// before it throws.
Entries All(const PStringCollectionView& view)
{
    Entries entries;
    view.Enumerate([&entries](int index, std::string_view text) {
        entries.emplace_back(index, std::string(text));
        return true;
    });
    return entries;
}

// The bytes 2 x y, 0, 1 z: the strings xy, the empty string and z.
const unsigned char threeStrings[] = {2, 'x', 'y', 0, 1, 'z'};

} // namespace

// With no entries even the empty text is not found, unlike in threeStrings, where a zero length
// byte makes a real entry.
TEST(PStringCollectionViewTest, DefaultViewEnumeratesNothing)
{
    const PStringCollectionView view;
    EXPECT_TRUE(All(view).empty());
    EXPECT_EQ(0, view.Count());
    EXPECT_EQ(0, view.Offset());
    EXPECT_EQ(-1, view.IndexOf(""));
    EXPECT_FALSE(view.Exists(""));
}

// The offset is added to the position: z is the third string, so 10 + 2 gives 12. A failed lookup
// gives -1 whatever the offset.
TEST(PStringCollectionViewTest, IndexesCountFromTheOffset)
{
    const PStringCollectionView view(threeStrings, sizeof threeStrings, 10);
    EXPECT_EQ((Entries{{10, "xy"}, {11, ""}, {12, "z"}}), All(view));
    EXPECT_EQ(10, view.Offset());
    EXPECT_EQ(3, view.Count());
    EXPECT_EQ(12, view.IndexOf("z"));
    EXPECT_EQ(11, view.IndexOf(""));
    EXPECT_EQ(-1, view.IndexOf("w"));
    // Equal means the same length too: neither a prefix nor a longer text matches.
    EXPECT_EQ(-1, view.IndexOf("x"));
    EXPECT_EQ(-1, view.IndexOf("xyz"));
    EXPECT_TRUE(view.Exists("xy"));
    EXPECT_FALSE(view.Exists("w"));
}

// The reported index is offset + position - start, and entries below start are skipped. Start 11
// drops xy and gives 0 and 1; start 8 lies below the offset, so nothing is dropped and xy gets 10
// - 8 = 2.
TEST(PStringCollectionViewTest, EnumerateFromStartRebasesIndexes)
{
    const PStringCollectionView view(threeStrings, sizeof threeStrings, 10);
    Entries entries;
    view.Enumerate(11, [&entries](int index, std::string_view text) {
        entries.emplace_back(index, std::string(text));
        return true;
    });
    EXPECT_EQ((Entries{{0, ""}, {1, "z"}}), entries);

    entries.clear();
    view.Enumerate(8, [&entries](int index, std::string_view text) {
        entries.emplace_back(index, std::string(text));
        return true;
    });
    EXPECT_EQ((Entries{{2, "xy"}, {3, ""}, {4, "z"}}), entries);
}

TEST(PStringCollectionViewTest, CallbackReturningFalseStopsTheWalk)
{
    const PStringCollectionView view(threeStrings, sizeof threeStrings, 0);
    int calls = 0;
    // The first call returns true and the second false, so z is not visited.
    view.Enumerate([&calls](int, std::string_view) { return ++calls < 2; });
    EXPECT_EQ(2, calls);

    calls = 0;
    view.Enumerate(1, [&calls](int, std::string_view) { return ++calls < 1; });
    EXPECT_EQ(1, calls);
}

// The buffer's size bounds the walk, not the bytes that follow it in memory.
TEST(PStringCollectionViewTest, SizeEndsTheBuffer)
{
    // Three bytes cover the length 2 and xy; the zero byte after them would otherwise add an empty
    // string.
    const PStringCollectionView view(threeStrings, 3, 0);
    EXPECT_EQ((Entries{{0, "xy"}}), All(view));
}

TEST(PStringCollectionViewTest, LongestEntryIsRead)
{
    // 255 is the largest length one byte can hold; read as a signed char it would turn negative.
    std::vector<unsigned char> buffer{255};
    buffer.insert(buffer.end(), 255, 'q');
    const PStringCollectionView view(buffer.data(), static_cast<uint32_t>(buffer.size()), 0);
    EXPECT_EQ((Entries{{0, std::string(255, 'q')}}), All(view));
}

TEST(PStringCollectionViewTest, EntryRunningPastTheEndThrowsAfterTheEarlierOnes)
{
    // The entry declares 5 bytes but only 2 follow.
    const unsigned char truncated[] = {5, 'a', 'b'};
    try {
        All(PStringCollectionView(truncated, sizeof truncated, 0));
        FAIL();
    } catch (const Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition i + length <= end 5", e.what());
    }

    // The first entry is whole; the second declares 3 bytes with 1 left, so the callback has
    // already received a when the walk throws.
    const unsigned char tail[] = {1, 'a', 3, 'b'};
    const PStringCollectionView view(tail, sizeof tail, 0);
    Entries entries;
    EXPECT_THROW(view.Enumerate([&entries](int index, std::string_view text) {
        entries.emplace_back(index, std::string(text));
        return true;
    }),
                 Exception::PreCondition);
    EXPECT_EQ((Entries{{0, "a"}}), entries);
    // Counting has to walk the whole buffer, so it meets the broken entry.
    EXPECT_THROW(view.Count(), Exception::PreCondition);
    // Lookups stop at the first match and so never reach the broken entry.
    EXPECT_TRUE(view.Exists("a"));
    EXPECT_EQ(0, view.IndexOf("a"));
}

TEST(PStringCollectionViewTest, AppendToCopiesEveryStringInOrder)
{
    const PStringCollectionView view(threeStrings, sizeof threeStrings, 10);
    std::vector<std::string> names{"first"};
    view.AppendTo(std::back_inserter(names));
    EXPECT_EQ((std::vector<std::string>{"first", "xy", "", "z"}), names);
    // The container overload also appends: 4 names plus 3 make 7.
    view.AppendTo(names);
    EXPECT_EQ(7u, names.size());
}

TEST(PStringCollectionViewTest, InsertKeepsTheLastIndexOfARepeatedText)
{
    // The text a stands at 0 and 2, and the later index overwrites the earlier. The key c is not
    // in the view and keeps its 7.
    const unsigned char repeated[] = {1, 'a', 1, 'b', 1, 'a'};
    std::map<std::string, int> map{{"c", 7}};
    PStringCollectionView(repeated, sizeof repeated, 0).Insert(map);
    EXPECT_EQ((std::map<std::string, int>{{"a", 2}, {"b", 1}, {"c", 7}}), map);
}
