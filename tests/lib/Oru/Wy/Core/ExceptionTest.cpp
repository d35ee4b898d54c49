// Check macros, leaf exceptions and nested-chain walking.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/StackInfo.h"
#include "Oru/Wy/Core/TypeInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Oru::Wy::Core;
using ::testing::HasSubstr;

namespace {

// Line of the check inside CheckIndex, set on each call and compared with the line the exception
// reports.
int checkLine = 0;

void CheckIndex(int index, int length)
{
    // The check must stay on the very next line: anything inserted between the two makes the
    // stored number wrong and the site test fail.
    checkLine = __LINE__ + 1;
    PRECONDITION(index <= length);
}

void CheckQueue(bool empty)
{
    PRECONDITION(!empty, "Queue is empty");
}

void CheckResult(size_t actual, size_t size, const std::string& text)
{
    POSTCONDITION(actual <= size, "Cannot parse " + text);
}

// Returns a copy of the text, because the exception is destroyed when the handler ends. Only
// BaseException is caught; another type escapes and fails the test. The fallback text matches no
// expected message, so a check that does not fire shows up as a mismatch.
template <typename F>
std::string MessageOf(F&& f)
{
    try {
        f();
    } catch (const BaseException& e) {
        return e.what();
    }
    return "<no exception>";
}

} // namespace

// A failed check must name its kind, the expression as written and its own site.
TEST(CheckMacros, PreconditionCarriesExpressionAndSite)
{
    try {
        // 5 <= 3 is false, so the check fires; the call with (3, 3) further down covers the
        // boundary, where it must stay silent.
        CheckIndex(5, 3);
        FAIL() << "no exception";
    } catch (const Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition index <= length", e.what());
        EXPECT_EQ(static_cast<uint32_t>(checkLine), e.GetLine());
        // Compilers spell the function signature differently and the file may carry a build path,
        // so only the stable part is looked for.
        EXPECT_THAT(e.GetFunction(), HasSubstr("CheckIndex"));
        EXPECT_THAT(e.GetFile(), HasSubstr("ExceptionTest.cpp"));
        EXPECT_FALSE(e.GetStack().empty());
    }
    EXPECT_NO_THROW(CheckIndex(3, 3));
}

// Messages join with exactly one blank; the two families stay distinct.
TEST(CheckMacros, MessagesJoinWithOneBlank)
{
    // The kind, the expression as written and the optional text are joined in that order:
    // "PreCondition", "!empty", "Queue is empty".
    EXPECT_EQ("PreCondition !empty Queue is empty", MessageOf([] { CheckQueue(true); }));
    EXPECT_EQ("PostCondition actual <= size Cannot parse ip", MessageOf([] { CheckResult(2, 1, "ip"); }));
    EXPECT_THROW(CheckResult(2, 1, "x"), Exception::PostCondition);
    // A failed precondition can also be caught through its Logical base, which is a separate type
    // for each kind.
    EXPECT_THROW(CheckQueue(true), Exception::Logical<Exception::PreCondition>);
    // Turning the expression into text keeps the quotes of a string literal inside it.
    EXPECT_EQ("PreCondition false && \"never here\"", MessageOf([] { PRECONDITION(false && "never here"); }));
}

TEST(BaseExceptionTest, SecondTextJoinsWithBlankEvenWhenEmpty)
{
    // The blank is added even when the second text is empty, so the message ends in ": " with a
    // trailing blank.
    Exception::File e(ORU_SOURCE_INFO, "Impossible to open file :", "");
    EXPECT_STREQ("Impossible to open file : ", e.what());
    Exception::InvalidArgument copy = Exception::InvalidArgument(ORU_SOURCE_INFO, "a", "b");
    EXPECT_STREQ("a b", copy.what());
}

TEST(BaseExceptionTest, SystemMessageEndsWithCode)
{
    Exception::System e(ORU_SOURCE_INFO, 2, std::system_category(), "Impossible to bring up network interface.");
    // Only the number 2 is appended to the text; the category is available through GetCategory and
    // adds no description here.
    EXPECT_STREQ("Impossible to bring up network interface. 2", e.what());
    EXPECT_EQ(2, e.GetCode());
    EXPECT_EQ(&std::system_category(), &e.GetCategory());
}

namespace {
// Builds chain: A (BaseException) -> B (std::runtime_error) -> C (BaseException).
void ThrowChainAbc()
{
    // The innermost exception is thrown first and each handler wraps the one it caught, so C ends
    // up inside B and B inside A.
    try {
        try {
            throw Exception::NotSupported(ORU_SOURCE_INFO, "C");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("B"));
        }
    } catch (...) {
        std::throw_with_nested(Exception::NotImplemented(ORU_SOURCE_INFO, "A"));
    }
}
} // namespace

TEST(ChainWalkers, DirectExceptionHasNoInner)
{
    Exception::OutOfRange e(ORU_SOURCE_INFO, "index 9 exceed max=8");
    // AllInner leaves out the exception it is called on, whereas the MostInner walkers return
    // their argument when nothing is nested. A null argument to Inner or InnerBase gives null
    // back.
    EXPECT_TRUE(e.AllInner().empty());
    EXPECT_EQ(&e, BaseException::MostInner(&e));
    EXPECT_EQ(&e, BaseException::MostInnerBase(&e));
    EXPECT_EQ(nullptr, BaseException::Inner(nullptr));
    EXPECT_EQ(nullptr, BaseException::InnerBase(nullptr));
}

TEST(ChainWalkers, BaseAroundRuntimeError)
{
    try {
        try {
            throw std::runtime_error("inner");
        } catch (...) {
            std::throw_with_nested(Exception::File(ORU_SOURCE_INFO, "outer"));
        }
    } catch (const BaseException& e) {
        const std::exception* inner = BaseException::Inner(&e);
        ASSERT_NE(nullptr, inner);
        EXPECT_STREQ("inner", inner->what());
        // Inner accepts any std::exception, but InnerBase needs a BaseException directly below and
        // gives null for the runtime_error, so MostInnerBase stays at the outer exception.
        EXPECT_EQ(nullptr, BaseException::InnerBase(&e));
        EXPECT_EQ(&e, BaseException::MostInnerBase(&e));
        EXPECT_EQ(inner, BaseException::MostInner(&e));
    }
}

TEST(ChainWalkers, WalkStopsAtForeignLink)
{
    try {
        ThrowChainAbc();
    } catch (const BaseException& a) {
        const auto all = a.AllInner();
        ASSERT_EQ(2u, all.size());
        EXPECT_STREQ("B", all[0]->what());
        EXPECT_STREQ("C", all[1]->what());
        // B is not a BaseException, so the base walk stops at A and never reaches C, although C is
        // one; MostInner passes through B and ends at C.
        EXPECT_EQ(&a, BaseException::MostInnerBase(&a));
        EXPECT_STREQ("C", BaseException::MostInner(&a)->what());
        // Walking leaves the exception being handled alone.
        EXPECT_STREQ("A", a.what());
        // Compares pointers, so a second walk must find the same nested objects and not fresh
        // copies.
        EXPECT_EQ(all, a.AllInner());
    }
}

TEST(ChainWalkers, BaseChainReachesInnermostBase)
{
    try {
        try {
            throw Exception::PreCondition(ORU_SOURCE_INFO, "inner");
        } catch (...) {
            std::throw_with_nested(Exception::File(ORU_SOURCE_INFO, "outer"));
        }
    } catch (const BaseException& e) {
        const BaseException* inner = BaseException::InnerBase(&e);
        ASSERT_NE(nullptr, inner);
        EXPECT_STREQ("inner", inner->what());
        // With a BaseException directly inside another, one step and the full walk end at the same
        // object.
        EXPECT_EQ(inner, BaseException::MostInnerBase(&e));
    }
}

TEST(ChainWalkers, NestedNonExceptionStopsWalk)
{
    try {
        try {
            throw 42;
        } catch (...) {
            std::throw_with_nested(Exception::File(ORU_SOURCE_INFO, "outer"));
        }
    } catch (const BaseException& e) {
        // A thrown int is no std::exception and cannot be returned as one, so the chain counts as
        // having no inner exception.
        EXPECT_EQ(nullptr, BaseException::Inner(&e));
        EXPECT_TRUE(e.AllInner().empty());
    }
}

TEST(TypeInfoTest, Demangles)
{
    // In this mangling each part of the name is preceded by its length: 3Oru, 2Wy, 4Core,
    // 7Version. DemangleName keeps just the last part.
    EXPECT_EQ("Oru::Wy::Core::Version", TypeInfo::Demangle("N3Oru2Wy4Core7VersionE"));
    EXPECT_EQ("Version", TypeInfo::DemangleName("N3Oru2Wy4Core7VersionE"));
    EXPECT_EQ("int", TypeInfo::DemangleName(typeid(int).name()));
    EXPECT_EQ("not a mangled::name", TypeInfo::Demangle("not a mangled::name"));
    // Text that cannot be demangled comes back whole, not even cut at its "::".
    EXPECT_EQ("not a mangled::name", TypeInfo::DemangleName("not a mangled::name"));
    EXPECT_EQ("Oru::Wy::Core::Version", BaseException::Demangle("N3Oru2Wy4Core7VersionE"));
}

TEST(StackInfoTest, CapturesSymbolLinesFromSkip)
{
    const auto lines = StackInfo::Current(0, nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), static_cast<size_t>(StackInfo::MaxFrames));
    // Each line ends with the bracketed address.
    for (const auto& line : lines) {
        EXPECT_THAT(line, ::testing::MatchesRegex(".*\\[0x[0-9a-f]+\\]"));
    }
    // The first argument is the number of frames to skip: one more gives one line less, and
    // skipping more frames than exist gives an empty list instead of an error.
    EXPECT_EQ(lines.size() - 1, StackInfo::Current(1, nullptr).size());
    EXPECT_TRUE(StackInfo::Current(1000, nullptr).empty());
}
