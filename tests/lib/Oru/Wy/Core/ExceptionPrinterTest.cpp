// Exception chains written to a stream with a prefix and a separator.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/ExceptionPrinter.h"

#include "support/ExceptionChains.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace Oru::Wy::Core;
using namespace Oru::Testing;

namespace {

const SourceInfo siteA{"void F()", "G.cpp", 12};
const SourceInfo siteB{"int H(int)", "K.cpp", 40};
const SourceInfo siteC{"void C()", "C.cpp", 7};

// The web server's printer: the JSON escape of a line end between entries.
const ExceptionPrinter webPrinter("\\n", "");

std::string Print(const ExceptionPrinter& printer, const std::exception_ptr& p, const char* file = nullptr,
                  unsigned line = 0)
{
    std::ostringstream os;
    printer.LogStack(os, p, file, line);
    return os.str();
}

} // namespace

// The worked example: quoted entries with their sites, each followed by the separator.
TEST(ExceptionPrinterTest, NestedPreconditionChain)
{
    const auto chain = CaptureChain({BaseMember("Cannot start", siteA), BaseMember("PreCondition x > 0", siteB)});
    EXPECT_EQ("'Cannot start' G.cpp:12 in void F()\\n  'PreCondition x > 0' K.cpp:40 in int H(int)\\n",
              Print(webPrinter, chain, "unused.cpp", 3));
}

TEST(ExceptionPrinterTest, PrefixOnceSeparatorAfterEach)
{
    const ExceptionPrinter printer("|", "Error: ");
    const auto chain =
        CaptureChain({BaseMember("A", siteA), StdMember("B"), BaseMember("C", siteC)});
    EXPECT_EQ("Error: 'A' G.cpp:12 in void F()|  B|    'C' C.cpp:7 in void C()|", Print(printer, chain));
}

namespace {

struct EntryCase
{
    const char* title;
    SourceInfo source;
    const char* expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.title;
}

class ExceptionPrinterEntryTest : public ::testing::TestWithParam<EntryCase>
{
};

} // namespace

TEST_P(ExceptionPrinterEntryTest, BaseExceptionEntry)
{
    std::ostringstream os;
    webPrinter.Log(os, BaseException(GetParam().source, "msg"), 2);
    EXPECT_EQ(GetParam().expected, os.str());
}

INSTANTIATE_TEST_SUITE_P(
    Sites, ExceptionPrinterEntryTest,
    ::testing::Values(EntryCase{"Full", {"void F()", "G.cpp", 12}, "  'msg' G.cpp:12 in void F()"},
                      EntryCase{"EmptyFunction", {"", "G.cpp", 12}, "  'msg' G.cpp:12"},
                      EntryCase{"NullFunction", {nullptr, "G.cpp", 0}, "  'msg' G.cpp:0"},
                      // The blank after the quote stays even with nothing after it.
                      EntryCase{"NoFileNoFunction", {"", nullptr, 12}, "  'msg' "},
                      EntryCase{"FunctionWithoutFile", {"void F()", nullptr, 12}, "  'msg'  in void F()"}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return info.param.title; });

TEST(ExceptionPrinterTest, NoFileNoFunctionBeforeSeparator)
{
    const auto chain = CaptureChain({BaseMember("bare", SourceInfo{"", nullptr, 0})});
    EXPECT_EQ("'bare' \\n", Print(webPrinter, chain));
}

// A standard exception at the top: the catching site directly followed by the message.
TEST(ExceptionPrinterTest, RuntimeErrorHead)
{
    const ExceptionPrinter printer("|", ">");
    const auto chain = CaptureChain({StdMember("socket closed"), StdMember("timeout")});
    EXPECT_EQ(">Server.cpp:77socket closed|  timeout|", Print(printer, chain, "Server.cpp", 77));
    EXPECT_EQ(">socket closed|  timeout|", Print(printer, chain));
}

// A foreign type at the top prints the site and "Invalid exception", without prefix or separator.
TEST(ExceptionPrinterTest, ForeignHead)
{
    const ExceptionPrinter printer("|", ">");
    const auto chain = CaptureChain({IntMember()});
    EXPECT_EQ("Main.cpp:5Invalid exception", Print(printer, chain, "Main.cpp", 5));
    EXPECT_EQ("Invalid exception", Print(printer, chain));
}

TEST(ExceptionPrinterTest, NestedIntegerEndsChain)
{
    const ExceptionPrinter printer("|", "");
    const auto chain = CaptureChain({BaseMember("A", siteA), StdMember("B"), IntMember()});
    EXPECT_EQ("'A' G.cpp:12 in void F()|  B|    Invalid exception|", Print(printer, chain));
}

// The printer has no 64-blank limit: every level adds two.
TEST(ExceptionPrinterTest, DeepNestingKeepsGrowing)
{
    std::vector<ChainMember> members;
    for (int i = 0; i < 40; ++i)
        members.push_back(BaseMember("b", SourceInfo{"", nullptr, 0}));
    std::string expected;
    for (int i = 0; i < 40; ++i)
        expected += std::string(2 * static_cast<size_t>(i), ' ') + "'b' |";
    EXPECT_EQ(expected, Print(ExceptionPrinter("|", ""), CaptureChain(members)));
}

// Line numbers stay decimal on a stream the caller left in hexadecimal.
TEST(ExceptionPrinterTest, CallersNumberFormatDoesNotApply)
{
    std::ostringstream os;
    os << std::hex;
    webPrinter.LogStack(os, CaptureChain({StdMember("x")}), "Y.cpp", 255);
    EXPECT_EQ("Y.cpp:255x\\n", os.str());
    os << 255;
    EXPECT_EQ("Y.cpp:255x\\nff", os.str());
}

TEST(ExceptionPrinterTest, EveryOperationReturnsItsStream)
{
    std::ostringstream os;
    const auto chain = CaptureChain({BaseMember("A", siteA), StdMember("B")});
    EXPECT_EQ(&os, &webPrinter.LogStack(os, chain, nullptr, 0));
    EXPECT_EQ(&os, &webPrinter.Log(os, "f", 1));
    EXPECT_EQ(&os, &webPrinter.Log(os, nullptr, 1));
    try {
        std::rethrow_exception(chain);
    } catch (const BaseException& e) {
        EXPECT_EQ(&os, &webPrinter.RecurseLogStack(os, e, 2));
        EXPECT_EQ(&os, &webPrinter.LogCurrentStack(os));
    }
}

// The current exception's text, and the handled exception is left as it was.
TEST(ExceptionPrinterTest, CurrentStackInsideCatch)
{
    std::string text;
    try {
        try {
            ThrowChain({BaseMember("A", siteA), BaseMember("B", siteB)});
        } catch (...) {
            const std::exception_ptr before = std::current_exception();
            text = webPrinter.GetCurrentStack();
            EXPECT_EQ(before, std::current_exception());
            throw;
        }
    } catch (const BaseException& e) {
        EXPECT_STREQ("A", e.what());
    }
    EXPECT_EQ("'A' G.cpp:12 in void F()\\n  'B' K.cpp:40 in int H(int)\\n", text);
}

TEST(ExceptionPrinterTest, EmptyPointerRefused)
{
    std::ostringstream os;
    EXPECT_THROW(webPrinter.LogStack(os, std::exception_ptr(), nullptr, 0), Exception::PreCondition);
}
