// Bounds-checked access, searching, slicing and splitting of Oru::Hsk::String.
#include "Oru/Hsk/HskException.h"
#include "Oru/Hsk/String.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <tuple>
#include <vector>

using Oru::Hsk::HskException;
using Oru::Hsk::String;

namespace {

// Pins the string class through small literal cases. Failures are read in two ways: the index test
// turns the thrown exception into its text, so a call that throws nothing shows up as a plain
// mismatch, while the substring test catches the exception itself to look at the cause nested in
// it. Split results are turned into standard strings, so one expectation compares a whole list.
// The tests that loop over a Case table stream the inputs into the failure message, since the rows
// share their expectations. Each test builds its own strings, so their order does not matter.
template <typename F>
std::string HskMessageOf(F&& f)
{
    try {
        f();
    } catch (const HskException& e) {
        return e.what();
    }
    // Reached only when the call returned normally. An exception of another type is not caught
    // here and fails the calling test.
    return "<no exception>";
}

std::vector<std::string> Texts(const Oru::Hsk::List<String>& pieces)
{
    // Order and empty pieces are kept, so comparing the vectors checks count, order and content at
    // once.
    std::vector<std::string> texts;
    for (const String& piece : pieces)
        texts.push_back(piece.Value());
    return texts;
}

} // namespace

TEST(StringTest, IndexReadsInsideAndNamesIndexAndSizeOutside)
{
    const String text("abc");
    EXPECT_EQ('a', text[0]);
    EXPECT_EQ('c', text[2]);
    // The message gives the index, then the size. With size 3 the last readable index is 2; index
    // 3 is refused, where std::string would give its terminating zero.
    EXPECT_EQ("Index out of range 3 3", HskMessageOf([&] { text[3]; }));
    EXPECT_EQ("Index out of range -1 3", HskMessageOf([&] { text[-1]; }));
    EXPECT_EQ("Index out of range 0 0", HskMessageOf([] { String()[0]; }));
    EXPECT_EQ("abc", text.Value());
}

TEST(StringTest, ComparesBytes)
{
    EXPECT_TRUE(String("ab") < String("abc")) << "a proper prefix orders first";
    EXPECT_FALSE(String("abc") < String("ab"));
    // The order must be strict: a text that came before itself would break sorting and ordered
    // containers.
    EXPECT_FALSE(String("ab") < String("ab"));
    // Bytes order as unsigned: a lead byte of a multi-byte character sorts after ASCII.
    EXPECT_TRUE(String("z") < String("\xC3\xA9"));
    EXPECT_TRUE(String("ab") == String("ab"));
    EXPECT_TRUE(String("ab") == std::string("ab"));
    EXPECT_TRUE(String("ab") == "ab");
    EXPECT_FALSE(String("ab") == "abc");
    // An embedded zero byte is part of the text, not its end.
    EXPECT_FALSE(String(std::string("ab\0c", 4)) == "ab");
    EXPECT_TRUE(String("ab") != String("ac"));
    EXPECT_FALSE(String("ab") != String("ab"));
}

TEST(StringTest, ContainsBeginsWithEndsWith)
{
    struct Case
    {
        const char* text;
        const char* part;
        bool contains;
        bool begins;
        bool ends;
    };
    // An empty part counts as contained, leading and trailing in any text, even an empty one. In
    // "abab" the first hit for "ab" is at 0, yet EndsWith must see the one at 2. A part longer
    // than the text is simply false.
    const Case cases[] = {
        {"abc", "", true, true, true},      {"", "", true, true, true},       {"", "a", false, false, false},
        {"abc", "ab", true, true, false},   {"abc", "bc", true, false, true}, {"abc", "b", true, false, false},
        {"abc", "abc", true, true, true},   {"ab", "abc", false, false, false},
        {"abab", "ab", true, true, true},   {"aab", "ab", true, false, true},
    };
    for (const Case& c : cases) {
        const String text(c.text);
        EXPECT_EQ(c.contains, text.Contains(c.part)) << c.text << " / " << c.part;
        EXPECT_EQ(c.begins, text.BeginsWith(c.part)) << c.text << " / " << c.part;
        EXPECT_EQ(c.ends, text.EndsWith(c.part)) << c.text << " / " << c.part;
    }
}

TEST(StringTest, SubStringTakesAtMostCountFromPos)
{
    struct Case
    {
        int pos;
        int count;
        const char* expected;
    };
    // A negative count means the rest of the text, and a count past the end is clipped: from 1,
    // both 5 and -1 give "bc". Position 3, equal to the size, is still valid and gives an empty
    // text.
    const Case cases[] = {
        {0, 3, "abc"}, {0, 2, "ab"}, {1, 1, "b"}, {1, 5, "bc"}, {1, -1, "bc"}, {3, 5, ""}, {3, 0, ""}, {0, 0, ""},
    };
    const String text("abc");
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, text.SubString(c.pos, c.count).Value()) << c.pos << "," << c.count;
}

// A bad position is reported with both arguments, the standard error nested inside.
TEST(StringTest, SubStringRefusesPositionOutside)
{
    const String text("abc");
    // Position 4 is the first one refused above, because 3 is the valid end position of "abc".
    for (const auto& [pos, count, message] : {std::tuple{4, 1, "Index out of range SubString(4,1)"},
                                              std::tuple{-1, 2, "Index out of range SubString(-1,2)"}}) {
        try {
            text.SubString(pos, count);
            FAIL() << pos;
        } catch (const HskException& e) {
            EXPECT_STREQ(message, e.what());
            // The cast gives null both for an error of another type and for a null pointer, so
            // this also fails when nothing is nested.
            EXPECT_NE(nullptr, dynamic_cast<const std::out_of_range*>(Oru::Wy::Core::BaseException::Inner(&e)));
        }
    }
    EXPECT_EQ("abc", text.Value());
}

TEST(StringTest, PopFrontAndPopBackRemoveOneCharacterAndIgnoreEmpty)
{
    String text("abc");
    text.PopFront();
    EXPECT_EQ("bc", text.Value());
    text.PopBack();
    EXPECT_EQ("b", text.Value());
    text.PopBack();
    EXPECT_EQ("", text.Value());
    // Removing from an empty std::string is undefined, so doing nothing here is a guarantee of the
    // class itself.
    text.PopFront();
    text.PopBack();
    EXPECT_EQ("", text.Value());
}

TEST(StringTest, ConcatenationAndAppend)
{
    const String left("ab");
    EXPECT_EQ("abcd", (left + String("cd")).Value());
    EXPECT_EQ("ab", left.Value());

    String text("x");
    String result = (text += String("yz"));
    EXPECT_EQ("xyz", text.Value());
    EXPECT_EQ("xyz", result.Value());
    // The result is a copy: changing it leaves the appended string alone.
    result.PopBack();
    EXPECT_EQ("xyz", text.Value());
}

TEST(StringTest, SplitAtRegularExpression)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<std::string> expected;
    };
    // Empty pieces at the front and in the middle stay, an empty one at the end is dropped, and a
    // text left with fewer than two pieces gives an empty list, not the text itself: "a,b," gives
    // two pieces, "a," none. With "." each of the three characters is a separator with an empty
    // piece before it.
    const Case cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"a,", ",", {}},
        {"abc", ",", {}},
        {"", ",", {}},
        {"a,b,", ",", {"a", "b"}},
        {"a;b,c", "[,;]", {"a", "b", "c"}},
        {"a  b c", " +", {"a", "b", "c"}},
        {"a.b", ".", {"", "", ""}},
        {"a.b", "\\.", {"a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Texts(String(c.text).Split(c.separator))) << c.text << " / " << c.separator;
}

TEST(StringTest, SplitLetsInvalidExpressionErrorThrough)
{
    // The unclosed group makes the expression invalid. The standard error arrives as it is, unlike
    // in SubString, which wraps its error in an HskException.
    EXPECT_THROW(String("a(b").Split("("), std::regex_error);
}
