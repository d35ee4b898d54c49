// The value file on temporary files: writes truncate and add nothing, number reads stop at the first non-digit, reads keep at most 256 bytes.
#include "Common/InputOutput.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

using Oru::DevireController::Tessolan::InputOutput;
using Oru::Testing::TemporaryFolder;

namespace {

// Checks InputOutput on a real file in a folder that each test gets anew. File puts the wanted
// content on disk and returns the object under test, and Content reads the bytes back without
// using that object. Within one test the file stays between calls, so the table tests remove it
// before each case.
class InputOutputTest : public testing::Test
{
protected:
    // The file "value" with `content`, or no file.
    InputOutput File(const std::optional<std::string>& content)
    {
        // Without content the disk is left as it is: a file from an earlier call remains.
        if (content)
            std::ofstream(Path(), std::ios::binary) << *content;
        return InputOutput(Path());
    }
    std::string Path() const { return (folder.Path() / "value").string(); }
    std::string Content() const
    {
        // Stream buffer iterators keep blanks and line ends, which formatted extraction would
        // skip.
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TemporaryFolder folder{"oru-value-file"};
};

} // namespace

TEST_F(InputOutputTest, WritesTruncateAndAddNoLineEnd)
{
    // Each new text is shorter than the old one, so leftovers would show: without truncation "1\n"
    // over "12345" would leave "1\n345".
    EXPECT_TRUE(File("0\n").Write('1'));
    EXPECT_EQ("1", Content());
    EXPECT_TRUE(File("12345").Write(std::string("1\n")));
    EXPECT_EQ("1\n", Content());
    EXPECT_TRUE(File(std::nullopt).Write(std::string()));
    EXPECT_EQ("", Content()) << "a missing file is made";
}

TEST_F(InputOutputTest, WriteWhereTheFolderIsMissingFails)
{
    // The folder "no" is never made, so the file cannot be opened for either overload.
    const InputOutput missing((folder.Path() / "no" / "value").string());
    EXPECT_FALSE(missing.Write('0'));
    EXPECT_FALSE(missing.Write(std::string("0")));
}

TEST_F(InputOutputTest, NumberReads)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> content;
        int asInt;
        unsigned asUInt;
        bool asBool;
    };
    // The flag is true exactly where the number is 0, so text without a number, an empty file and
    // a missing one all read as true.
    const Case cases[] = {
        {"zero", "0\n", 0, 0, true},
        {"one", "1\n", 1, 1, false},
        // Formatted extraction of an unsigned number wraps a negative one.
        {"blanks and a sign", "  -12\n", -12, static_cast<unsigned>(-12), false},
        {"digits then text", "42abc", 42, 42, false},
        {"letters", "abc\n", 0, 0, true},
        {"empty", "", 0, 0, true},
        {"missing", std::nullopt, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise the "missing" case would read the content of the case before it.
        std::remove(Path().c_str());
        const InputOutput file = File(c.content);
        EXPECT_EQ(c.asInt, file.ReadInt());
        EXPECT_EQ(c.asUInt, file.ReadUInt());
        EXPECT_EQ(c.asBool, file.ReadBool());
    }
}

TEST_F(InputOutputTest, ReadKeepsAtMostTheFirst256Bytes)
{
    // The repeating alphabet makes position visible: the last byte kept, at index 255, is 'v',
    // since 255 % 26 is 21.
    std::string thousand;
    for (int i = 0; i < 1000; ++i)
        thousand += static_cast<char>('a' + i % 26);
    struct Case
    {
        const char* name;
        std::optional<std::string> content;
        std::string expected;
    };
    // Content of exactly 256 bytes checks that the limit itself loses nothing.
    const Case cases[] = {
        {"long", thousand, thousand.substr(0, 256)},
        {"exactly 256", thousand.substr(0, 256), thousand.substr(0, 256)},
        {"short, line end kept", "1a\n", "1a\n"},
        {"empty", "", ""},
        {"missing", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(Path().c_str());
        EXPECT_EQ(c.expected, File(c.content).Read());
    }
}
