// Splitting, searching and printing stacks; synthetic lines stand for real frames.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/StackInfo.h"

#include "support/RecordingLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::Wy::Core;
using Oru::Testing::RecordingLogger;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

namespace {

// Innermost first: Inner called by Outer, called by main.
const StackInfo::Stack syntheticStack = {
    "/usr/bin/app(_ZN3Oru1X5InnerEi+0x10) [0x1000]",
    "/usr/bin/app(_ZN3Oru1X5OuterEv+0x20) [0x2000]",
    "/lib/libc.so.6(+0x3c050) [0x3000]",
    "/usr/bin/app(main+0x2a6) [0x4000]",
};

// Blanks, 0x and hexadecimal digits, a blank, the file without blanks, a blank, the rest.
bool IsFrameText(const std::string& line)
{
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line.compare(start, 2, "0x") != 0)
        return false;
    const size_t digitsEnd = line.find_first_not_of("0123456789abcdef", start + 2);
    if (digitsEnd == start + 2 || digitsEnd == std::string::npos || line[digitsEnd] != ' ')
        return false;
    return line.find(' ', digitsEnd + 1) != std::string::npos;
}

struct GetCase
{
    const char* title;
    const char* text;
    std::vector<std::string> lines;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const GetCase& c, std::ostream* os)
{
    *os << c.title;
}

class StackInfoGetTest : public ::testing::TestWithParam<GetCase>
{
};

} // namespace

TEST_P(StackInfoGetTest, SplitsAtLineEnds)
{
    EXPECT_EQ(GetParam().lines, StackInfo::Get(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Texts, StackInfoGetTest,
                         ::testing::Values(GetCase{"Empty", "", {}}, GetCase{"OneLineNoEnd", "a", {"a"}},
                                           GetCase{"FinalLineEndAddsNothing", "a\nb\n", {"a", "b"}},
                                           GetCase{"InnerEmptyLineKept", "a\n\nb", {"a", "", "b"}},
                                           GetCase{"OnlyLineEnd", "\n", {""}},
                                           GetCase{"TwoFinalLineEnds", "a\n\n", {"a", ""}}),
                         [](const ::testing::TestParamInfo<GetCase>& info) { return info.param.title; });

TEST(StackInfoSymbols, FromSkipOnViewingTheLines)
{
    const auto all = StackInfo::Symbols(syntheticStack, 0);
    ASSERT_EQ(4u, all.size());
    EXPECT_EQ("Inner", all[0].GetFunction());
    EXPECT_EQ("main", all[3].GetFunction());

    const auto fromTwo = StackInfo::Symbols(syntheticStack, 2);
    ASSERT_EQ(2u, fromTwo.size());
    EXPECT_EQ(0x3000u, fromTwo[0].GetAddress());
    EXPECT_EQ(syntheticStack[2].data(), fromTwo[0].GetModule().data());
}

TEST(StackInfoSymbols, SkipAtOrPastEndGivesNone)
{
    EXPECT_THAT(StackInfo::Symbols(syntheticStack, 4), IsEmpty());
    EXPECT_THAT(StackInfo::Symbols(syntheticStack, 100), IsEmpty());
    EXPECT_THAT(StackInfo::Symbols({}, 0), IsEmpty());
}

TEST(StackInfoCallee, IndexOfTheCallersFrame)
{
    // The innermost frame's function is called from index 1.
    EXPECT_EQ(1, StackInfo::Callee("Inner", syntheticStack));
    // The full name matches as well as the bare function name.
    EXPECT_EQ(2, StackInfo::Callee("Oru::X::Outer", syntheticStack));
    // A match on the last frame still names the index past it.
    EXPECT_EQ(4, StackInfo::Callee("main", syntheticStack));
    EXPECT_EQ(-1, StackInfo::Callee("Missing", syntheticStack));
    // A partial name is no match.
    EXPECT_EQ(-1, StackInfo::Callee("Inn", syntheticStack));
    EXPECT_EQ(-1, StackInfo::Callee("Inner", StackInfo::Stack{}));
}

TEST(StackInfoCallee, UnknownFunctionInCurrentStackGivesDefaultSymbol)
{
    const Symbol s = StackInfo::Callee("NoSuchFunctionAnywhere");
    EXPECT_TRUE(s.GetSignature().empty());
    EXPECT_EQ(0u, s.GetAddress());
    EXPECT_TRUE(StackInfo::Callee(static_cast<const char*>(nullptr)).GetModule().empty());
}

// The returned symbol keeps its own line: its views stay readable after the call.
TEST(StackInfoCallee, ReturnedSymbolOwnsItsLine)
{
    // The frame that called StackInfo::Callee lies in this test binary.
    const Symbol s = StackInfo::Callee("Callee");
    EXPECT_NE(0u, s.GetAddress());
    EXPECT_THAT(std::string(s.GetModule()), ::testing::HasSubstr("OruWyCoreTests"));
    const Symbol copy = s;
    EXPECT_EQ(s.GetModule(), copy.GetModule());
}

TEST(StackInfoLogFrame, Formats)
{
    const StackInfo::Stack lines = {
        "/usr/bin/app(_ZN3Oru3Hsk6StringixEi+0x1c) [0x4f2a8]",
        "/lib/libc.so.6(+0x3c050) [0x7F00]",
        "[0x7ffd]",
        "./app(main) [0xABC]",
    };
    const auto symbols = StackInfo::Symbols(lines, 0);
    const auto print = [&](size_t i, const char* separator, int indent) {
        std::ostringstream os;
        StackInfo::Log(os, symbols[i], separator, indent);
        return os.str();
    };
    EXPECT_EQ("  0x4f2a8 app Oru::Hsk::String::operator[](int) +0x1c|", print(0, "|", 2));
    // Hexadecimal is lower case whatever the line used; an empty signature leaves two blanks.
    EXPECT_EQ("0x7f00 libc.so.6  +0x3c050", print(1, "", 0));
    EXPECT_EQ("0x7ffd  \\n", print(2, "\\n", 0));
    // A zero offset prints no offset part.
    EXPECT_EQ("0xabc app main", print(3, "", 0));
}

// The caller's width, fill, case and base neither leak into the frames nor get lost.
TEST(StackInfoLogFrame, CallersStreamFormatIsKept)
{
    const StackInfo::Stack lines = {"/usr/bin/app(_ZN3Foo3barEi+0x1c) [0x4f2a8]"};
    std::ostringstream os;
    os << std::uppercase << std::showbase << std::oct << std::setfill('*') << std::setw(12);
    StackInfo::Log(os, StackInfo::Symbols(lines, 0), "|", false);
    EXPECT_EQ("0x4f2a8 app Foo::bar(int) +0x1c|", os.str());
    EXPECT_EQ(12, os.width());
    EXPECT_EQ('*', os.fill());
    EXPECT_NE(0, os.flags() & std::ios_base::uppercase);
    EXPECT_NE(0, os.flags() & std::ios_base::oct);
}

TEST(StackInfoLogStream, OneBlankPerFrameWhenIndented)
{
    std::ostringstream indented;
    StackInfo::Log(indented, syntheticStack, 1, "\\n", 1);
    EXPECT_EQ(" 0x2000 app Oru::X::Outer() +0x20\\n 0x3000 libc.so.6  +0x3c050\\n 0x4000 app main +0x2a6\\n",
              indented.str());

    std::ostringstream flat;
    StackInfo::Log(flat, syntheticStack, 3, "|", 0);
    EXPECT_EQ("0x4000 app main +0x2a6|", flat.str());
}

TEST(StackInfoLogLogger, HeaderThenFramesIndentedByTwo)
{
    RecordingLogger logger;
    StackInfo::Log(&logger, syntheticStack, 0);
    const auto records = logger.Records();
    ASSERT_EQ(5u, records.size());
    EXPECT_EQ("Stack trace:", records[0].message);
    EXPECT_THAT(records[0].file, EndsWith("StackInfo.cpp"));
    EXPECT_GT(records[0].line, 0u);
    for (const auto& record : records)
        EXPECT_EQ(oru::logging::ILogger::Error, record.level);
    EXPECT_EQ("0x1000 app Oru::X::Inner(int) +0x10", records[1].message);
    EXPECT_EQ("  0x2000 app Oru::X::Outer() +0x20", records[2].message);
    // The third frame after four blanks.
    EXPECT_EQ("    0x3000 libc.so.6  +0x3c050", records[3].message);
    EXPECT_EQ("      0x4000 app main +0x2a6", records[4].message);
    for (size_t i = 1; i < records.size(); ++i) {
        EXPECT_EQ("", records[i].file);
        EXPECT_EQ(0u, records[i].line);
    }
}

TEST(StackInfoLogLogger, FlatWhenNotIndented)
{
    RecordingLogger logger;
    StackInfo::Log(&logger, StackInfo::Symbols(syntheticStack, 2), false);
    EXPECT_THAT(logger.Messages(), ElementsAre("Stack trace:", "0x3000 libc.so.6  +0x3c050", "0x4000 app main +0x2a6"));
}

TEST(StackInfoLogLogger, NullLoggerRefused)
{
    EXPECT_THROW(StackInfo::Log(static_cast<ILogger*>(nullptr), syntheticStack, 0), Exception::PreCondition);
}

// The current-stack forms print real frames; only their shape is checked.
TEST(StackInfoLogCurrent, StreamAndLoggerForms)
{
    std::ostringstream os;
    StackInfo::Log(os, 0, "\n", 1);
    const auto lines = StackInfo::Get(os.str());
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), static_cast<size_t>(StackInfo::MaxFrames));
    for (const auto& line : lines) {
        EXPECT_EQ(' ', line.front());
        EXPECT_TRUE(IsFrameText(line)) << line;
    }

    RecordingLogger logger;
    StackInfo::Log(&logger, 0, true);
    const auto messages = logger.Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ("Stack trace:", messages[0]);
    for (size_t i = 1; i < messages.size(); ++i)
        EXPECT_TRUE(IsFrameText(messages[i])) << messages[i];
    // A skip past every frame prints the header alone.
    RecordingLogger none;
    StackInfo::Log(&none, 1000, true);
    EXPECT_THAT(none.Messages(), ElementsAre("Stack trace:"));
}
