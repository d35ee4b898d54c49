// The naming rules of the reader and writer factories and of the numbered paths.
#include "Oru/ResourcesLibrary/Image/Input.h"
#include "Oru/ResourcesLibrary/Image/NamingPattern.h"
#include "Oru/ResourcesLibrary/Image/Output.h"

#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <string>

using namespace Oru::ResourcesLibrary::Image;
using Oru::Testing::WhatOf;
namespace Exception = Oru::Wy::Core::Exception;

namespace {

struct CreateCase
{
    const char* name;
    FileFormat format;
    const char* directory;
    const char* naming;
    const char* expected;
};

// Catches a lost '/' after the directory, a missing default naming or a doubled extension.
class CreateNamingTest : public testing::TestWithParam<CreateCase>
{
};

TEST_P(CreateNamingTest, ReaderAndWriterKeepTheJoinedPattern)
{
    const CreateCase& c = GetParam();
    auto input = Input::Create(c.format, ImageFormat::Unknown, c.directory, c.naming);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->GetNaming(), c.expected);
    auto output = Output::Create(c.format, c.directory, c.naming);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->GetNaming(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Patterns, CreateNamingTest,
                         testing::Values(CreateCase{"DirectoryGetsSlash", FileFormat::Bmp, "pictures", "", "pictures/%04u.bmp"},
                                         CreateCase{"NamingGetsExtension", FileFormat::Png, "a/", "shot", "a/shot.png"},
                                         CreateCase{"NamingWithDotUnchanged", FileFormat::Png, "", "shot.jpg", "shot.jpg"},
                                         CreateCase{"ShotsBmp", FileFormat::Bmp, "shots", "", "shots/%04u.bmp"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FactoryCase
{
    const char* name;
    const char* path;
    bool hasReader;
    bool hasWriter;
};

// Catches a factory that invents a reader or writer for a format without one.
class FactoryByPathTest : public testing::TestWithParam<FactoryCase>
{
};

TEST_P(FactoryByPathTest, PicksByExtension)
{
    const FactoryCase& c = GetParam();
    EXPECT_EQ(static_cast<bool>(Input::Create(c.path)), c.hasReader);
    EXPECT_EQ(static_cast<bool>(Output::Create(c.path)), c.hasWriter);
}

INSTANTIATE_TEST_SUITE_P(Paths, FactoryByPathTest,
                         testing::Values(FactoryCase{"Pbm", "x.pbm", false, false}, FactoryCase{"C", "x.c", false, true},
                                         FactoryCase{"Hpp", "x.hpp", false, true},
                                         FactoryCase{"NoExtensionDetects", "x", true, false},
                                         FactoryCase{"UnknownExtensionDetects", "x.xyz", true, false},
                                         FactoryCase{"Bmp", "x.bmp", true, true}, FactoryCase{"Png", "x.png", true, true},
                                         FactoryCase{"Raw", "x.raw", true, true}, FactoryCase{"Ascii", "x.txt", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FactoryTest, FormatsWithoutWriter)
{
    EXPECT_FALSE(Output::Create(FileFormat::Mono, "", ""));
    EXPECT_FALSE(Output::Create(FileFormat::Pbm, "", ""));
    EXPECT_FALSE(Output::Create(FileFormat::None, "", ""));
    EXPECT_TRUE(Input::Create("x")->IsEmpty());
}

struct PathCase
{
    const char* name;
    FileFormat format;
    const char* naming;
    int index;
    const char* fileName;
    const char* expected;
};

// Catches a name that does not replace the file part, or a missing extension.
class GetFilePathTest : public testing::TestWithParam<PathCase>
{
};

TEST_P(GetFilePathTest, ReaderAndWriterAgree)
{
    const PathCase& c = GetParam();
    auto input = Input::Create(c.format, ImageFormat::Unknown, "", c.naming);
    auto output = Output::Create(c.format, "", c.naming);
    ASSERT_TRUE(input && output);
    EXPECT_EQ(input->GetFilePath(c.index, c.fileName), c.expected);
    EXPECT_EQ(output->GetFilePath(c.index, c.fileName), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, GetFilePathTest,
    testing::Values(PathCase{"Numbered", FileFormat::Bmp, "pictures/%04u.bmp", 7, "", "pictures/0007.bmp"},
                    PathCase{"NameReplacesFile", FileFormat::Bmp, "pictures/%04u.bmp", 7, "x.bmp", "pictures/x.bmp"},
                    PathCase{"NameGetsExtension", FileFormat::Bmp, "%04u.bmp", 7, "x", "x.bmp"},
                    PathCase{"NoPercentUsesDefault", FileFormat::Png, "shot.png", 3, "", "0003.png"},
                    PathCase{"LiteralPercent", FileFormat::Png, "a%%/%u.png", 2, "", "a%/2.png"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PatternCase
{
    const char* name;
    const char* pattern;
    bool valid;
};

// Catches patterns that would hand printf a conversion without its argument.
class NamingPatternTest : public testing::TestWithParam<PatternCase>
{
};

TEST_P(NamingPatternTest, OneIntegerConversionOnly)
{
    EXPECT_EQ(NamingPattern::IsValid(GetParam().pattern), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Patterns, NamingPatternTest,
                         testing::Values(PatternCase{"Unsigned", "image%03u", true}, PatternCase{"Decimal", "%d.png", true},
                                         PatternCase{"Flags", "%-5i", true}, PatternCase{"LiteralPercent", "%%x%u", true},
                                         PatternCase{"None", "image", false}, PatternCase{"Two", "%u%u", false},
                                         PatternCase{"String", "%s", false}, PatternCase{"Long", "%lu", false},
                                         PatternCase{"Trailing", "x%", false}, PatternCase{"Star", "%*u", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NamingPatternTest, FormatRefusesAnInvalidPattern)
{
    EXPECT_EQ(NamingPattern::Format("%05u", 42), "00042");
    EXPECT_THROW(NamingPattern::Format("%s", 1), Exception::PreCondition);
    EXPECT_TRUE(NamingPattern::HasConversions("shot%04u_%dx%d.%s", "iiis"));
    EXPECT_FALSE(NamingPattern::HasConversions("shot%04u_%s", "iiis"));
}

} // namespace
