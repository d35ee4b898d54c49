// Screenshot naming: the command line, the composed patterns, the numbered paths and the stored number.
#include "Oru/ResourcesLibrary/Image/FileNaming.h"

#include "Oru/Wy/Core/Exception.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::ResourcesLibrary::Image;
using Oru::Testing::TemporaryFolder;
namespace Exception = Oru::Wy::Core::Exception;

namespace {

// The capture command's defaults.
FileNaming CommandNaming()
{
    // The pattern has no extension yet. A successful Parse adds one, so "image%03u" turns into
    // "image%03u.png".
    return FileNaming(FileNaming::defaultNaming, FileFormat::Png, 1, true);
}

int Parse(FileNaming& naming, std::vector<std::string> arguments)
{
    // Takes the place of the program name, so the arguments of a case start at position 1, as on a
    // real command line.
    arguments.insert(arguments.begin(), "Scrimble");
    std::vector<char*> argv;
    // The pointers refer to the strings inside `arguments`, which must not be changed or resized
    // until Parse has returned.
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    // Help and error texts go to standard output. They are captured and dropped to keep the test
    // log readable, and the capture has to be ended before another one can start.
    testing::internal::CaptureStdout();
    const int result = naming.Parse(static_cast<int>(argv.size()), argv.data(), true);
    testing::internal::GetCapturedStdout();
    return result;
}

// The last three fields hold the state after Parse, for refused command lines too, so a case also
// shows what a failure leaves behind.
struct ParseCase
{
    const char* name;
    std::vector<std::string> arguments;
    int result;
    const char* naming;
    FileFormat format;
    uint32_t index;
};

// Catches options that change the wrong part, or a bad pattern that is still applied.
class FileNamingParseTest : public testing::TestWithParam<ParseCase>
{
};

TEST_P(FileNamingParseTest, GivesPatternFormatAndNumber)
{
    FileNaming naming = CommandNaming();
    EXPECT_EQ(Parse(naming, GetParam().arguments), GetParam().result);
    EXPECT_EQ(naming.naming, GetParam().naming);
    EXPECT_EQ(naming.fileFormat, GetParam().format);
    EXPECT_EQ(naming.index, GetParam().index);
}

// A result of 1 leaves the pattern as it was, without an extension, but an index already read is
// kept: "index 9 format xyz" fails with number 9. TwoConversions gets 4 although its index comes
// after the bad pattern. Help returns 0 and adds no extension either. A first word that is no
// option is skipped, so the cases put "x" before the naming.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, FileNamingParseTest,
    testing::Values(
        ParseCase{"NoArguments", {}, 0, "image%03u.png", FileFormat::Png, 1},
        ParseCase{"Index", {"index", "7"}, 0, "image%03u.png", FileFormat::Png, 7},
        ParseCase{"BmpWord", {"bmp"}, 0, "image%03u.bmp", FileFormat::Bmp, 1},
        ParseCase{"BmpUpperCase", {"BMP"}, 0, "image%03u.bmp", FileFormat::Bmp, 1},
        ParseCase{"DashHelp", {"-help"}, 0, "image%03u", FileFormat::Png, 1},
        ParseCase{"Question", {"?"}, 0, "image%03u", FileFormat::Png, 1},
        ParseCase{"UnknownOptionIgnored", {"-x"}, 0, "image%03u.png", FileFormat::Png, 1},
        ParseCase{"FirstWordSkipped", {"only"}, 0, "image%03u.png", FileFormat::Png, 1},
        ParseCase{"SecondWordIsTheNaming", {"first", "shots/cap%u"}, 0, "shots/cap%u.png", FileFormat::Png, 1},
        ParseCase{"FileOption", {"file", "shots/cap%u"}, 0, "shots/cap%u.png", FileFormat::Png, 1},
        ParseCase{"ExtensionSetsFormat", {"x", "shots/cap%u.bmp"}, 0, "shots/cap%u.bmp", FileFormat::Bmp, 1},
        ParseCase{"UnknownExtension", {"x", "shots/cap%u.xyz"}, 0, "shots/cap%u.xyz", FileFormat::None, 1},
        ParseCase{"AbsoluteFolder", {"x", "/tmp/cap%u"}, 0, "/tmp/cap%u.png", FileFormat::Png, 1},
        ParseCase{"PlainPath", {"x", "plain"}, 0, "plain.png", FileFormat::Png, 1},
        ParseCase{"FormatRaw", {"format", "raw"}, 0, "image%03u.raw", FileFormat::Raw, 1},
        ParseCase{"FormatBmp", {"-format", "bmp"}, 0, "image%03u.bmp", FileFormat::Bmp, 1},
        ParseCase{"FormatWithoutWriter", {"format", "mono"}, 1, "image%03u", FileFormat::Png, 1},
        ParseCase{"FormatMissing", {"format"}, 1, "image%03u", FileFormat::Png, 1},
        ParseCase{"IndexMissing", {"index"}, 1, "image%03u", FileFormat::Png, 1},
        // An index outside 32 bits is refused, never wrapped (-1 would give 4294967295).
        ParseCase{"IndexOfThirtyTwoBits", {"index", "4294967295"}, 0, "image%03u.png", FileFormat::Png, 4294967295u},
        ParseCase{"NegativeIndex", {"index", "-1"}, 1, "image%03u", FileFormat::Png, 1},
        ParseCase{"IndexAboveThirtyTwoBits", {"index", "4294967296"}, 1, "image%03u", FileFormat::Png, 1},
        ParseCase{"IndexBeyondSixtyFourBits", {"index", "99999999999999999999"}, 1, "image%03u", FileFormat::Png, 1},
        ParseCase{"FileMissing", {"file"}, 1, "image%03u", FileFormat::Png, 1},
        ParseCase{"StringConversion", {"x", "shots/%s"}, 1, "image%03u", FileFormat::Png, 1},
        ParseCase{"TwoConversions", {"x", "cap%u%u", "index", "4"}, 1, "image%03u", FileFormat::Png, 4},
        ParseCase{"ConversionInFolder", {"x", "d%u/cap%u"}, 1, "image%03u", FileFormat::Png, 1},
        ParseCase{"IndexBeforeError", {"index", "9", "format", "xyz"}, 1, "image%03u", FileFormat::Png, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileNamingTest, SyntaxAndHelpTexts)
{
    FileNaming naming = CommandNaming();
    testing::internal::CaptureStdout();
    // The bracketed values are the current state, here number 1 and format Png, and the pattern is
    // printed as plain text without being filled in.
    naming.ShowSyntax("format");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Invalid option format\n[format] [naming] [index 1]\nformat    raw | bmp | png [Png]\n"
              "naming    image%03u (must include %%u, may include full path)\n"
              "index     screenshot number; default is stored in /tmp/screen_index.txt\n");
    std::ostringstream text;
    text << naming;
    // Parse has not run on this object, so the pattern still lacks its extension.
    EXPECT_EQ(text.str(), "image%03u Png 1");
}

TEST(FileNamingTest, GetFilePath)
{
    FileNaming naming = CommandNaming();
    naming.naming = "shots/cap%03u.png";
    EXPECT_EQ(naming.GetFilePath(7, ""), "shots/cap007.png");
    // A given name replaces the last part of the pattern, number included, while the folder and
    // the extension stay.
    EXPECT_EQ(naming.GetFilePath(7, "other"), "shots/other.png");
    naming.naming = "fixed.png";
    // A pattern without a conversion would give each number the same path, so the default pattern
    // is used instead, without folder or extension.
    EXPECT_EQ(naming.GetFilePath(7, ""), "image007");
    // In printf-style formatting, %s would take the number for a pointer to text, so such a
    // pattern is refused when it is set.
    EXPECT_THROW(naming.Set(std::string("a%s")), Exception::PreCondition);
}

// Catches a number file followed through a link or written into something that is no file.
class IndexFileTest : public testing::Test
{
protected:
    std::string PathOf(const char* name) const { return (folder.Path() / name).string(); }
    // A file that cannot be opened reads as an empty string, which differs from each text expected
    // here.
    std::string Contents(const std::string& path) const
    {
        std::ifstream file(path);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    // Must be declared before `naming`, whose initializer asks it for the path. Members are built
    // in the order of their declaration.
    TemporaryFolder folder{"oru-index"};
    // Passing an explicit index path keeps the tests away from the number stored for the real
    // command in /tmp.
    FileNaming naming{FileNaming::defaultNaming, FileFormat::Png, 1, true, (folder.Path() / "index.txt").string()};
};

TEST_F(IndexFileTest, MissingFileKeepsTheNumberAndSavingCreatesIt)
{
    naming.LoadDefaultIndex();
    EXPECT_EQ(naming.index, 1u);
    naming.index = 42;
    naming.SaveDefaultIndex();
    EXPECT_EQ(Contents(naming.indexPath), "42");
    struct stat status;
    ASSERT_EQ(stat(naming.indexPath.c_str(), &status), 0);
    // The mask drops the file type bits that stat returns together with the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    // Resets the number first, so that the 42 below can only come from the file.
    naming.index = 1;
    naming.LoadDefaultIndex();
    EXPECT_EQ(naming.index, 42u);
    naming.index = 7;
    naming.SaveDefaultIndex();
    // The new text is shorter than the old one, so the file has to be emptied before writing;
    // otherwise "7" over "42" would leave "72".
    EXPECT_EQ(Contents(naming.indexPath), "7");
}

// The number stays at 1 throughout: following the link on loading would give 99, and following it
// on saving would replace the target's text with "1".
TEST_F(IndexFileTest, LinksAndFoldersAreLeftAlone)
{
    std::ofstream(PathOf("target.txt")) << "99";
    std::filesystem::create_symlink(PathOf("target.txt"), naming.indexPath);
    naming.LoadDefaultIndex();
    EXPECT_EQ(naming.index, 1u);
    naming.SaveDefaultIndex();
    EXPECT_EQ(Contents(PathOf("target.txt")), "99");

    naming.indexPath = PathOf("folder");
    std::filesystem::create_directory(naming.indexPath);
    // With a folder in place of the file, both calls have to return without throwing and leave the
    // number alone.
    naming.LoadDefaultIndex();
    naming.SaveDefaultIndex();
    EXPECT_EQ(naming.index, 1u);
}

// Text without digits must not count as 0, which a plain atoi would return, so the number set
// before has to survive.
TEST_F(IndexFileTest, TextThatIsNoNumberKeepsTheNumber)
{
    std::ofstream(naming.indexPath) << "abc";
    naming.LoadDefaultIndex();
    EXPECT_EQ(naming.index, 1u);
}

} // namespace
