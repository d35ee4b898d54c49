// Four-part versions.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Version.h"

#include <gtest/gtest.h>

#include <sstream>

using Oru::Wy::Core::Version;
namespace Exception = Oru::Wy::Core::Exception;

// Pins down how text becomes a four-part version and how it prints: missing parts become 0, a
// fifth is dropped, and fewer than two numbers throw. Order and streaming are checked on versions
// built from four numbers.
TEST(VersionTest, ParsesAndPrints)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1.2.3.4", "1.2.3.4"}, {"10.20", "10.20.0.0"}, {"1.2", "1.2.0.0"},
        {"1.2.3.4.5", "1.2.3.4"}, {"4294967295.0.1", "4294967295.0.1.0"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(expected, Version::Parse(text).ToString()) << text;
        std::ostringstream stream;
        stream << Version::Parse(text);
        EXPECT_EQ(expected, stream.str()) << text;
    }
}

TEST(VersionTest, FewerThanTwoNumbersThrow)
{
    // "3" and "1,2" give one number each, the comma being no separator, and the others give none.
    for (const char* text : {"3", "", "v1.2.3", "a", "1,2"}) {
        try {
            Version::Parse(text);
            FAIL() << text;
        } catch (const Exception::PostCondition& e) {
            EXPECT_STREQ("PostCondition count >= 2", e.what()) << text;
        }
    }
    EXPECT_THROW(Version::Parse(nullptr), Exception::PostCondition);
}

TEST(VersionTest, OrdersPartByPart)
{
    // Parts compare as numbers: as text, "10" would sort before "9".
    EXPECT_LT(Version(1, 9, 9, 9), Version(1, 10, 0, 0));
    EXPECT_LT(Version(1, 1, 15, 99), Version(1, 1, 16, 0));
    EXPECT_LT(Version(1, 1, 16, 0), Version(1, 2, 0, 0));
    EXPECT_FALSE(Version(1, 2, 0, 0) < Version(1, 2, 0, 0));
    EXPECT_EQ(Version(0, 0, 0, 0), Version::Zero());
    EXPECT_NE(Version(0, 0, 0, 1), Version::Zero());
    // Zero() must hand out one shared object, so the addresses are compared as well.
    EXPECT_EQ(&Version::Zero(), &Version::Zero());
}

TEST(VersionTest, StreamUsesCallersNumberFormat)
{
    std::ostringstream stream;
    stream << std::hex << Version(10, 11, 12, 255);
    EXPECT_EQ("a.b.c.ff", stream.str());
}
