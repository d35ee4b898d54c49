// The reader and writer factories, their naming rules and numbered paths, and the generic load and save.
#include "Oru/ResourcesLibrary/Image/Input.h"
#include "Oru/ResourcesLibrary/Image/NamingPattern.h"
#include "Oru/ResourcesLibrary/Image/Output.h"

#include "Oru/ResourcesLibrary/Image/BmpCodec.h"

#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Oru::ResourcesLibrary::Image;
using Oru::Testing::WhatOf;
namespace Exception = Oru::Wy::Core::Exception;

namespace {

// Checks how readers and writers are picked, how they name files, and how the generic load and
// save treat a path. The first half is table driven and touches no files: Input::Create and
// Output::Create get the same arguments, and their patterns and paths must agree, since a picture
// written by number has to be found again by number. NamingPattern is tested by itself because
// those patterns end up as printf formats. The second half writes small BMP files into a temporary
// folder through the real writer, then reads them back or checks their names and sizes.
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
    // ImageFormat::Unknown asks for no particular pixel format; the writer has no such argument.
    auto input = Input::Create(c.format, ImageFormat::Unknown, c.directory, c.naming);
    // ASSERT ends the test here, so the calls below never go through a null pointer.
    ASSERT_TRUE(input);
    EXPECT_EQ(input->GetNaming(), c.expected);
    auto output = Output::Create(c.format, c.directory, c.naming);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->GetNaming(), c.expected);
}

// An empty naming becomes "%04u" plus the format's extension, and a directory without a final '/'
// gets one: "pictures" gives "pictures/%04u.bmp". A naming without a dot gets the extension, while
// "shot.jpg" stays as it is even for Png.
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

// Only whether an object comes back is checked; no file of these names is made, so the choice
// rests on the path's text.
TEST_P(FactoryByPathTest, PicksByExtension)
{
    const FactoryCase& c = GetParam();
    EXPECT_EQ(static_cast<bool>(Input::Create(c.path)), c.hasReader);
    EXPECT_EQ(static_cast<bool>(Output::Create(c.path)), c.hasWriter);
}

// A missing or unknown extension still gives a reader, which finds the format at load time, but no
// writer, as there is nothing to detect when saving. Pbm is a known extension with neither, so it
// does not fall back to detection.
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
    // The detecting reader starts without readers of its own and adds them as files are loaded.
    EXPECT_TRUE(Input::Create("x")->IsEmpty());
}

// An empty fileName asks for the numbered name; otherwise the name is used and the index has no
// effect on the result.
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

// A given name replaces what follows the last '/', so "pictures/%04u.bmp" with "x.bmp" gives
// "pictures/x.bmp". A naming without a conversion cannot hold the number, so "shot.png" is dropped
// for the default and 3 gives "0003.png". "%%" prints one '%', which turns "a%%/%u.png" into
// "a%/2.png".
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

// "%%" takes no argument and does not count, so "%%x%u" has one conversion. "%lu" expects a long
// where an int is passed, and "%*u" takes a second argument for its width, so both are refused. A
// pattern with no conversion is refused too, since every index would give the same name.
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
    // With "%s" printf would take the number for a pointer, so the pattern has to be refused
    // before it is formatted.
    EXPECT_THROW(NamingPattern::Format("%s", 1), Exception::PreCondition);
    // The second argument lists the expected conversions in order, 'i' standing for an integer:
    // %04u, %d, %d and %s match "iiis". The next pattern has two conversions against four.
    EXPECT_TRUE(NamingPattern::HasConversions("shot%04u_%dx%d.%s", "iiis"));
    EXPECT_FALSE(NamingPattern::HasConversions("shot%04u_%s", "iiis"));
}

} // namespace

namespace {

// GoogleTest builds a new fixture for each test, so no test sees the files of another.
class ReaderFileTest : public testing::Test
{
protected:
    std::string PathOf(const char* name) const { return (folder.Path() / name).string(); }
    // Eight Gray4 pixels take 4 bytes, which is already a full stride, so the row has no padding.
    // The fields are set by hand because the constructor leaves them 0.
    void WriteBmp(const char* name) const
    {
        auto output = Output::Create(FileFormat::Bmp, "", "");
        ImageInfo info(ImageFormat::Gray4);
        info.width = 8;
        info.height = 1;
        info.stride = 4;
        const uint8_t data[4] = {0x12, 0x34, 0x56, 0x78};
        output->Save(PathOf(name).c_str(), info, data);
    }

    Oru::Testing::TemporaryFolder folder{"oru-reader"};
};

// Catches a detecting reader that loses the added extension or makes a reader per load.
TEST_F(ReaderFileTest, DetectInputPicksAndKeepsReaders)
{
    WriteBmp("shot.bmp");
    // The copy holds BMP data under an extension that names no known format.
    std::filesystem::copy_file(PathOf("shot.bmp"), PathOf("shot.xyz"));
    DetectInput input("");
    EXPECT_TRUE(input.IsEmpty());
    // No file is called "shot"; the load succeeds by adding the extension and opening shot.bmp.
    EXPECT_EQ(input.Load(PathOf("shot")).Data(), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(input.Load(PathOf("shot.xyz")).Info().width, 8);
    EXPECT_TRUE(input.HasFormat(FileFormat::Bmp));
    // Loading two BMP files must not have added readers for formats that were not needed.
    EXPECT_FALSE(input.HasFormat(FileFormat::Png));
    EXPECT_EQ(WhatOf<Exception::NotSupported>([&] { input.Load(PathOf("x.pbm")); }, ""), "Input::Load " + PathOf("x.pbm"));
    EXPECT_EQ(WhatOf<Oru::ResourcesLibrary::ResourcesLibraryException>([&] { input.Append(FileFormat::Mono, "", ImageFormat::Unknown); }, ""),
              "Unsupported format Mono");
}

TEST_F(ReaderFileTest, NumberedReadWithoutPercentLoadsTheNumber)
{
    WriteBmp("0003.bmp");
    // The same picture lies under both names, so Read(3) passes whichever of the two it opens.
    std::filesystem::copy_file(PathOf("0003.bmp"), PathOf("0003"));
    auto input = Input::Create(FileFormat::Bmp, ImageFormat::Unknown, "", "fixed.bmp");
    // The reader has no directory, so its numbered names are relative and resolve against the
    // working directory, which belongs to the whole process and not to this test.
    std::filesystem::current_path(folder.Path());
    EXPECT_EQ(input->Read(3).Info().width, 8);
    EXPECT_EQ(input->Read(3, "0003.bmp").Info().width, 8);
}

TEST_F(ReaderFileTest, HeadersAndGenericErrors)
{
    WriteBmp("shot.bmp");
    BmpInput bmp("");
    EXPECT_EQ(bmp.LoadHeader(PathOf("shot.bmp").c_str()).width, 8);
    // A file that does not exist gives an empty header and no exception, so callers have to check
    // the width.
    EXPECT_EQ(bmp.LoadHeader(PathOf("none.bmp").c_str()).width, 0);
    // The message names Read although LoadHeader was called; a reader without header support
    // reports it this way.
    auto ascii = Input::Create(FileFormat::Ascii, ImageFormat::Unknown, "", "");
    EXPECT_EQ(WhatOf<Exception::NotSupported>([&] { ascii->LoadHeader(PathOf("shot.bmp").c_str()); }, ""),
              "Input::Read not supported");
    auto raw = Input::Create(FileFormat::Raw, ImageFormat::Unknown, "", "");
    EXPECT_EQ(WhatOf<Exception::NotSupported>([&] { raw->FromData("", 0); }, ""), "Input::FromData not supported");
    EXPECT_EQ(WhatOf<Exception::NotSupported>([&] { raw->ReadHeaderFromData(std::vector<uint8_t>{}); }, ""),
              "Input::ReadHeaderFromData not supported");
    // An empty path raises, unlike the missing file above.
    EXPECT_THROW(bmp.Load(""), Oru::ResourcesLibrary::ResourcesLibraryException);
}

// Catches a generic save that picks the writer's extension over the path's, or none at all.
TEST_F(ReaderFileTest, GenericSaveNames)
{
    auto output = Output::Create(FileFormat::Bmp, "", "");
    ImageInfo info(ImageFormat::Gray4);
    info.width = 8;
    info.height = 1;
    info.stride = 4;
    const uint8_t data[4] = {};
    output->Save(PathOf("a").c_str(), info, data);
    // The path already has an extension, so it is kept, though the content is BMP, as the file
    // size below shows.
    output->Save(PathOf("b.jpg").c_str(), info, data);
    std::filesystem::create_directory(PathOf("dir.v1"));
    // The dot in the folder's name is enough to count as an extension, so the file is saved as
    // plain "c".
    output->Save(PathOf("dir.v1/c").c_str(), info, data);
    EXPECT_TRUE(std::filesystem::exists(PathOf("a.bmp")));
    // 54 bytes of BMP headers, 16 palette entries of 4 bytes for the 4-bit pixels, and one row of
    // 4 bytes.
    EXPECT_EQ(std::filesystem::file_size(PathOf("b.jpg")), 54u + 64u + 4u);
    EXPECT_TRUE(std::filesystem::exists(PathOf("dir.v1/c")));
    // Creating the writer does not need the folder; it has to exist by the first Write.
    auto numbered = Output::Create(FileFormat::Bmp, PathOf("shots"), "");
    std::filesystem::create_directory(PathOf("shots"));
    numbered->Write(5, info, data);
    // The name takes the place of the number, so this gives x.bmp and not 0006.bmp.
    numbered->Write(6, "x", info, data);
    EXPECT_TRUE(std::filesystem::exists(PathOf("shots/0005.bmp")));
    EXPECT_TRUE(std::filesystem::exists(PathOf("shots/x.bmp")));
    EXPECT_EQ(WhatOf<Exception::PreCondition>([&] { output->Save("", info, data); }, ""),
              "PreCondition filePath && filePath[0] Output::Save Invalid filePath");
    // Save does not create missing folders. An unwritable path raises a library exception, while
    // the empty path above breaks a precondition.
    EXPECT_EQ(WhatOf<Oru::ResourcesLibrary::ResourcesLibraryException>([&] { output->Save(PathOf("no/x.bmp").c_str(), info, data); }, ""),
              "Cannot save file '" + PathOf("no/x.bmp") + "'");
}

} // namespace
