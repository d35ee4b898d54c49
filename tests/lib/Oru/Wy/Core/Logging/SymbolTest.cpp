// Parsing backtrace symbol lines into their parts.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/Symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Oru::Wy::Core;

namespace {

// Checks how Symbol splits one backtrace line, such as "app(main+0x2a6) [0x10]", into module,
// file, mangled name, offset and address, and then splits the demangled signature into name,
// parameters, scope and function. A table of lines with their expected parts drives one
// parameterised test. The tests after it cover lifetime: module, file and mangled name view the
// caller's line, which must outlive the symbol, while the signature's parts view text the symbol
// keeps itself and must survive copying and moving. The others feed it lines that are malformed or
// split in an unexpected place.
struct SymbolCase
{
    const char* title;
    const char* line;
    const char* module;
    const char* file;
    const char* mangled;
    // Signed and 32 bits wide, so the offset 0xffffffff in the last row is expected as -1.
    int32_t offset;
    uint64_t address;
    const char* signature;
    const char* name;
    const char* parameters;
    // The name up to its last "::", which is split once more into namespace and class:
    // Oru::Hsk::String gives Oru::Hsk and String. A scope of one part, such as Foo, counts as the
    // class and leaves the namespace empty.
    const char* scope;
    const char* nameSpace;
    const char* className;
    const char* function;
};

// Synthetic lines in the platform's format; real frames depend on optimisation.
const SymbolCase symbolCases[] = {
    {"MethodInNestedNamespace", "/usr/bin/app(_ZN3Oru3Hsk6StringixEi+0x1c) [0x4f2a8]", "/usr/bin/app", "app",
     "_ZN3Oru3Hsk6StringixEi", 0x1c, 0x4f2a8, "Oru::Hsk::String::operator[](int)", "Oru::Hsk::String::operator[]",
     "int", "Oru::Hsk::String", "Oru::Hsk", "String", "operator[]"},
    {"ClassWithoutNamespace", "app(_ZN3Foo3barEi+0x8) [0x10]", "app", "app", "_ZN3Foo3barEi", 0x8, 0x10,
     "Foo::bar(int)", "Foo::bar", "int", "Foo", "", "Foo", "bar"},
    {"PlainEntryFunction", "./bin/app(main+0x2a6) [0x55d0a1b2c166]", "./bin/app", "app", "main", 0x2a6,
     0x55d0a1b2c166, "main", "main", "", "", "", "", "main"},
    {"ConstMethodWithoutBlankBeforeBracket", "/opt/p/libx.so(_ZNK3Oru2Wy4Core10SignalInfo4SaveEi+0x2b)[0x7f1b]",
     "/opt/p/libx.so", "libx.so", "_ZNK3Oru2Wy4Core10SignalInfo4SaveEi", 0x2b, 0x7f1b,
     "Oru::Wy::Core::SignalInfo::Save(int) const", "Oru::Wy::Core::SignalInfo::Save", "int",
     "Oru::Wy::Core::SignalInfo", "Oru::Wy::Core", "SignalInfo", "Save"},
    {"FrameWithoutSymbol", "/lib/x86_64-linux-gnu/libc.so.6(+0x3c050) [0x7efceba5a050]",
     "/lib/x86_64-linux-gnu/libc.so.6", "libc.so.6", "", 0x3c050, 0x7efceba5a050, "", "", "", "", "", "", ""},
    {"OnlyAddress", "[0x7ffd1234abcd]", "", "", "", 0, 0x7ffd1234abcd, "", "", "", "", "", "", ""},
    {"NegativeOffsetStaysInMangled", "app(_ZN3Foo3barEi-0x8) [0x10]", "app", "app", "_ZN3Foo3barEi-0x8", 0, 0x10,
     "_ZN3Foo3barEi-0x8", "_ZN3Foo3barEi-0x8", "", "", "", "", "_ZN3Foo3barEi-0x8"},
    {"SymbolWithoutOffset", "app(_ZN3Foo3barEi) [0x10]", "app", "app", "_ZN3Foo3barEi", 0, 0x10, "Foo::bar(int)",
     "Foo::bar", "int", "Foo", "", "Foo", "bar"},
    {"NoParameters", "app(_ZN1a1b1c1dEv+0x1) [0x2]", "app", "app", "_ZN1a1b1c1dEv", 1, 2, "a::b::c::d()", "a::b::c::d",
     "", "a::b::c", "a::b", "c", "d"},
    {"FullWidthNumbers", "m(fn+0xffffffff) [0xffffffffffffffff]", "m", "m", "fn", -1, 0xffffffffffffffffull, "fn", "fn",
     "", "", "", "", "fn"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SymbolCase& c, std::ostream* os)
{
    *os << c.title;
}

class SymbolFillTest : public ::testing::TestWithParam<SymbolCase>
{
};

} // namespace

TEST_P(SymbolFillTest, SplitsEveryPart)
{
    const SymbolCase& c = GetParam();
    // Held in a named string because the symbol keeps views into it; a temporary would be gone
    // before the checks below read them.
    const std::string line = c.line;
    Symbol s;
    s.Fill(line);
    EXPECT_EQ(c.module, s.GetModule());
    EXPECT_EQ(c.file, s.GetFile());
    EXPECT_EQ(c.mangled, s.GetMangled());
    EXPECT_EQ(c.offset, s.GetOffset());
    EXPECT_EQ(c.address, s.GetAddress());
    EXPECT_EQ(c.signature, s.GetSignature());
    EXPECT_EQ(c.name, s.GetName());
    EXPECT_EQ(c.parameters, s.GetParameters());
    EXPECT_EQ(c.scope, s.GetScope());
    EXPECT_EQ(c.nameSpace, s.GetNamespace());
    EXPECT_EQ(c.className, s.GetClass());
    EXPECT_EQ(c.function, s.GetFunction());
}

// The title becomes part of the test's name, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Lines, SymbolFillTest, ::testing::ValuesIn(symbolCases),
                         [](const ::testing::TestParamInfo<SymbolCase>& info) { return info.param.title; });

TEST(SymbolTest, DefaultIsEmpty)
{
    const Symbol s;
    EXPECT_TRUE(s.GetModule().empty());
    EXPECT_TRUE(s.GetMangled().empty());
    EXPECT_TRUE(s.GetSignature().empty());
    EXPECT_TRUE(s.GetFunction().empty());
    EXPECT_EQ(0, s.GetOffset());
    EXPECT_EQ(0u, s.GetAddress());
}

// The module, file and mangled text view the caller's line, not a copy.
TEST(SymbolTest, ViewsPointIntoTheLine)
{
    const std::string line = "/usr/bin/app(_ZN3Foo3barEi+0x8) [0x10]";
    Symbol s;
    s.Fill(line);
    // Comparing pointers rather than text shows that nothing was copied. The file starts after the
    // 9 characters of "/usr/bin/", the mangled name after the 4 more of "app(".
    EXPECT_EQ(line.data(), s.GetModule().data());
    EXPECT_EQ(line.data() + 9, s.GetFile().data());
    EXPECT_EQ(line.data() + 13, s.GetMangled().data());
}

// Refilling replaces every field, including those the new line lacks.
TEST(SymbolTest, RefillClearsOldParts)
{
    const std::string first = "/usr/bin/app(_ZN3Oru3Hsk6StringixEi+0x1c) [0x4f2a8]";
    const std::string second = "[0x99]";
    Symbol s;
    s.Fill(first);
    s.Fill(second);
    EXPECT_TRUE(s.GetModule().empty());
    EXPECT_TRUE(s.GetMangled().empty());
    EXPECT_TRUE(s.GetSignature().empty());
    EXPECT_TRUE(s.GetName().empty());
    EXPECT_TRUE(s.GetNamespace().empty());
    EXPECT_EQ(0, s.GetOffset());
    EXPECT_EQ(0x99u, s.GetAddress());
}

// A copy's signature parts must view its own signature, not the original's.
TEST(SymbolTest, CopyKeepsItsPartsWhenOriginalChanges)
{
    const std::string line = "app(_ZN3Foo3barEi+0x8) [0x10]";
    const std::string other = "lib(_ZN3Baz3quxEv+0x1) [0x20]";
    // Kept on the heap so that it can be destroyed before the copies are read.
    auto original = std::make_unique<Symbol>();
    original->Fill(line);
    Symbol copy(*original);
    Symbol assigned;
    assigned = *original;
    // Refilling before destroying overwrites the old text; a copy still looking into the original
    // could otherwise pass by reading leftovers.
    original->Fill(other);
    original.reset();

    // Copy construction and assignment are separate operations, so both results are checked. The
    // module stays readable because line itself is still alive.
    for (const Symbol* s : {&copy, &assigned}) {
        EXPECT_EQ("Foo::bar(int)", s->GetSignature());
        EXPECT_EQ("Foo::bar", s->GetName());
        EXPECT_EQ("int", s->GetParameters());
        EXPECT_EQ("Foo", s->GetClass());
        EXPECT_EQ("bar", s->GetFunction());
        EXPECT_EQ("app", s->GetModule());
    }
}

// Growing a vector of symbols moves them; their parts must stay readable.
TEST(SymbolTest, VectorGrowthKeepsParts)
{
    const std::string line = "app(_ZN3Foo3barEi+0x8) [0x10]";
    std::vector<Symbol> symbols(1);
    symbols[0].Fill(line);
    // Starting from one element, forty additions force the vector to reallocate several times, and
    // each time the first symbol gets a new address.
    for (int i = 0; i < 40; ++i)
        symbols.emplace_back();
    EXPECT_EQ("bar", symbols[0].GetFunction());
    EXPECT_EQ("Foo", symbols[0].GetScope());
}

// A signature with an opening but no closing parenthesis is refused.
TEST(SymbolTest, UnclosedParameterListThrows)
{
    // The text between the first parenthesis and the plus sign is "foo(". It is not a mangled
    // name, so it serves as the signature unchanged, with its parenthesis left open.
    const std::string line = "app(foo(+0x1) [0x2]";
    Symbol s;
    try {
        s.Fill(line);
        FAIL() << "no exception";
    } catch (const Exception::PreCondition& e) {
        // The message carries the failed condition word for word, so rewording that condition in
        // Symbol changes this expectation.
        EXPECT_STREQ("PreCondition end != string::npos", e.what());
    }
}

// The split is textual: a parenthesis inside an operator name moves it.
TEST(SymbolTest, CallOperatorSplitsAtItsOwnParenthesis)
{
    // Foo::operator()(int)
    const std::string line = "app(_ZN3FooclEi+0x4) [0x8]";
    Symbol s;
    s.Fill(line);
    EXPECT_EQ("Foo::operator()(int)", s.GetSignature());
    EXPECT_EQ("Foo::operator", s.GetName());
    // The parameters run from the first "(" to the last ")". In "Foo::operator()(int)" the first
    // one belongs to the operator's name, which leaves ")(int" between them.
    EXPECT_EQ(")(int", s.GetParameters());
    EXPECT_EQ("operator", s.GetFunction());
}

// Lines the platform never produces parse without failing.
TEST(SymbolTest, LinesWithoutParenthesisOrBracket)
{
    // The string lives for a whole pass of the loop and so outlasts the symbol that views it. The
    // last text has its bracket before its parenthesis, the reverse of the usual order.
    for (const std::string line : {"", "garbage", "app(", "app)", "]", "[0x", "a[0x1](f"}) {
        Symbol s;
        EXPECT_NO_THROW(s.Fill(line)) << line;
    }
}

TEST(SymbolTest, ParseAddressAlone)
{
    Symbol s;
    // The last pair of brackets counts, so 0x1 is passed over.
    s.ParseAddress("x [0x1] [0xabc]");
    EXPECT_EQ(0xabcu, s.GetAddress());
    s.ParseAddress("no brackets");
    // The address from the previous call must not remain when no brackets are found; the same
    // holds for brackets in reverse order.
    EXPECT_EQ(0u, s.GetAddress());
    s.ParseAddress("reversed ]0x5[");
    EXPECT_EQ(0u, s.GetAddress());
}
