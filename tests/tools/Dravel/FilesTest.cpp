// The viewer's file list on fixture folders: list files, folders with images and thumbnails, pages, wildcards and the sub-folder table.
#include "Dravel/Infrastructure/Files.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <string>

using namespace std::string_literals;

using Oru::Viewer::Infrastructure::Files;
using Oru::Viewer::Infrastructure::GetImageFormat;
using Oru::Viewer::Infrastructure::IsHtml;
using Oru::Viewer::Infrastructure::IsHtmlSuffix;

namespace {

class FilesTest : public ::testing::Test
{
protected:
    FilesTest() : _folder("oru-viewer-files") {}

    // A file under the fixture folder, its folders created.
    QString Make(const std::string& relative, const std::string& contents = "x")
    {
        const std::filesystem::path path = _folder.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        return Path(relative);
    }
    QString Path(const std::string& relative = "") const
    {
        return QString::fromStdString((_folder.Path() / relative).lexically_normal().string());
    }
    QString Url(const std::string& relative) const { return "file://" + Path(relative); }
    QDir Dir() const { return QDir(Path()); }

    static QSet<QString> Set(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }
    static std::string Repeated(const std::string& text, std::size_t times)
    {
        std::string repeated;
        for (std::size_t i = 0; i < times; ++i)
            repeated += text;
        return repeated;
    }

private:
    Oru::Testing::TemporaryFolder _folder;
};

} // namespace

// Lines relative to the list file's folder, the default suffix for a bare name, missing files left out, order kept.
TEST_F(FilesTest, ListFileNamesExistingFilesInOrder)
{
    Make("a.png");
    Make("b.jpg");
    const QString list = Make("list.txt", "b.jpg\na\n\nmissing\n");
    Files files;
    files.Fill(list, ".png");
    EXPECT_EQ(QStringList({Url("b.jpg"), Url("a.png")}), files.Images());
    EXPECT_TRUE(files.Thumbnails().isEmpty());
    EXPECT_TRUE(files.SourceFile().isEmpty());
}

// The text ends at the first zero byte; an absolute line stays as it is; lines are not trimmed.
TEST_F(FilesTest, ListFileZeroByteAbsoluteLinesAndBlanks)
{
    Make("sub/a.png");
    Make("c.png");
    const QString absolute = Make("other/d.png");
    const QString list = Make("sub/list.txt", "a\n" + absolute.toStdString() + "\n a\nc\0../c\n"s);
    Files files;
    files.Fill(list, ".png");
    EXPECT_EQ(QStringList({Url("sub/a.png"), Url("other/d.png")}), files.Images());
}

// A missing list file adds nothing, and says nothing.
TEST_F(FilesTest, MissingListFileAddsNothing)
{
    Files files;
    files.Fill(Path("nothing.txt"), ".png");
    EXPECT_TRUE(files.Images().isEmpty());
    EXPECT_TRUE(files.Problems().isEmpty());
}

// A list file that is no regular file: never read (a FIFO would block the viewer for
// good, a device such as /dev/zero would never end), nothing added, one problem line.
TEST_F(FilesTest, ListFileThatIsNoRegularFile)
{
    Make("a.png");
    const QString fifo = Path("fifo-list.txt");
    ASSERT_EQ(0, mkfifo(fifo.toLocal8Bit().constData(), 0600));
    const QString device = Path("device-list.txt");
    std::filesystem::create_symlink("/dev/null", device.toStdString());
    const QString folder = Path("folder-list.txt");
    std::filesystem::create_directory(folder.toStdString());

    for (const QString& list : {fifo, device, folder}) {
        // A writer holds the FIFO open, so that a reader that blocks ends once it closes.
        const int writer = open(fifo.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        Files files;
        auto filled = std::async(std::launch::async, [&] { files.Fill(list, ".png"); });
        const bool returned = filled.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        close(writer);
        filled.get();
        EXPECT_TRUE(returned) << list.toStdString() << " blocked the fill";
        EXPECT_TRUE(files.Images().isEmpty()) << list.toStdString();
        EXPECT_EQ(QStringList({"List file " + list + " : not a regular file"}), files.Problems());
    }
}

// A FIFO or a device named as the file to show, or by a line of a list file, is never
// taken (showing it would block the viewer or never end): one problem line each.
TEST_F(FilesTest, SpecialFilesAreNeverTaken)
{
    Make("a.png");
    const QString fifo = Path("fifo.png");
    ASSERT_EQ(0, mkfifo(fifo.toLocal8Bit().constData(), 0600));
    std::filesystem::create_symlink("/dev/zero", Path("zero.png").toStdString());
    for (const char* name : {"fifo.png", "zero.png"}) {
        Files files;
        files.Fill(Dir(), name, false);
        EXPECT_TRUE(files.SourceFile().isEmpty()) << name;
        EXPECT_EQ(QStringList({"File " + Path(name) + " : not a regular file"}), files.Problems());
    }

    Files files;
    files.Fill(Make("list.txt", "fifo\na\nzero.png\n"), ".png");
    EXPECT_EQ(QStringList({Url("a.png")}), files.Images());
    EXPECT_EQ(QStringList({"File " + fifo + " : not a regular file", "File " + Path("zero.png") + " : not a regular file"}),
              files.Problems());
}

// A list file beyond the limits: its first lines within them are taken, with one problem
// line naming the file and the limits; a line that the byte limit cuts is not taken.
TEST_F(FilesTest, ListFileBeyondTheLimits)
{
    Make("a.png");
    Make("b.png");
    const std::string longLine = Repeated("./", 70) + "a\n";
    const std::size_t longLines = Files::MaxListBytes / longLine.size();
    // Missing names up to the byte limit but for one byte: the "b" of the line "bz".
    std::string padding;
    while (padding.size() + 20 < static_cast<std::size_t>(Files::MaxListBytes) - 1)
        padding += "missing-" + std::string(11, 'x') + "\n";
    padding += std::string(static_cast<std::size_t>(Files::MaxListBytes) - 1 - padding.size() - 1, 'y') + "\n";
    const std::string beyond = "\nb\n";
    const struct
    {
        const char* name;
        std::string contents;
        int images;
        bool problem;
    } cases[] = {
        {"the line limit", Repeated("a\n", Files::MaxListLines), Files::MaxListLines, false},
        {"a line beyond it", Repeated("a\n", Files::MaxListLines) + "b\n", Files::MaxListLines, true},
        {"beyond the byte limit", Repeated(longLine, longLines + 100), static_cast<int>(longLines), true},
        {"a line cut by the byte limit", padding + "bz\nb\n", 0, true},
        {"a zero byte before the byte limit", "a\n\0"s + std::string(2 * Files::MaxListBytes, 'a') + beyond, 1, false},
    };
    for (const auto& entry : cases) {
        const QString list = Make("list.txt", entry.contents);
        Files files;
        files.Fill(list, ".png");
        EXPECT_EQ(entry.images, files.Images().size()) << entry.name;
        EXPECT_FALSE(files.Images().contains(Url("b.png"))) << entry.name;
        const QStringList problem{"List file " + list + " : longer than the limit of 10000 lines or 1048576 bytes, "
                                                        "the rest is not read"};
        EXPECT_EQ(entry.problem ? problem : QStringList(), files.Problems()) << entry.name;
    }
}

// The example of the list file: a, b.jpg and missing beside a.png and b.jpg.
TEST_F(FilesTest, ListFileExample)
{
    Make("a.png");
    Make("b.jpg");
    Files files;
    files.Fill(Make("list.txt", "a\nb.jpg\nmissing\n"), ".png");
    EXPECT_EQ(QStringList({Url("a.png"), Url("b.jpg")}), files.Images());
}

// Images and "thumb_" images of a named folder go to separate lists; other files are skipped.
TEST_F(FilesTest, FolderWithImagesAndThumbnails)
{
    Make("design/1.png");
    Make("design/thumb_1.png");
    Make("design/notes.txt");
    Make("design/Thumb_2.BMP");
    Files files;
    files.Fill(Dir(), "design", false);
    EXPECT_EQ(Set({Url("design/1.png"), Url("design/Thumb_2.BMP")}), Set(files.Images())) << "the prefix is case-sensitive";
    EXPECT_EQ(QStringList({Url("design/thumb_1.png")}), files.Thumbnails());
    EXPECT_TRUE(files.SourceFile().isEmpty());
}

// A folder with a page: no image, the page is the source file.
TEST_F(FilesTest, FolderWithPageGivesSourceFile)
{
    Make("site/index.HTML");
    Files files;
    files.Fill(Dir(), "site", false);
    EXPECT_TRUE(files.Images().isEmpty());
    EXPECT_EQ(Path("site/index.HTML"), files.SourceFile());
}

// A list file inside the folder replaces the images found so far with its own.
TEST_F(FilesTest, ListFileInsideFolder)
{
    Make("show/x.png");
    Make("show/slides/one.png");
    Make("show/playlist.TXT", "slides/one\n");
    Files files;
    files.Fill(Dir(), "show", false);
    // The listing order decides whether x.png came before the list file.
    ASSERT_FALSE(files.Images().isEmpty());
    EXPECT_EQ(Url("show/slides/one.png"), files.Images().first());
}

// An empty name takes the first existing sub-folder of the table.
TEST_F(FilesTest, EmptyNameFindsFirstExistingSubFolder)
{
    Make("clips/c1.png");
    Make("clips/c2.jpeg");
    Make("assets/a.png");
    Make("top.png");
    Files files;
    files.Fill(Dir(), "", false);
    EXPECT_EQ(Set({Url("clips/c1.png"), Url("clips/c2.jpeg")}), Set(files.Images()));
    EXPECT_TRUE(files.SourceFile().isEmpty());
}

// An empty sub-folder of the table moves the search on to the next existing one.
TEST_F(FilesTest, EmptySubFolderMovesOn)
{
    std::filesystem::create_directories(std::filesystem::path(Path().toStdString()) / "images");
    Make("settings/s.png");
    Files files;
    files.Fill(Dir(), "", false);
    EXPECT_EQ(QStringList({Url("settings/s.png")}), files.Images());
}

// A wildcard lists the matching files of the pattern's folder only.
TEST_F(FilesTest, Wildcard)
{
    Make("shots/Clip_1.png");
    Make("shots/Clip_2.jpg");
    Make("shots/other.png");
    Files files;
    files.Fill(Dir(), "shots/Clip_*", false);
    EXPECT_EQ(Set({Url("shots/Clip_1.png"), Url("shots/Clip_2.jpg")}), Set(files.Images()));
}

// A single file: an image or a page named directly is the source file; a missing one is none.
TEST_F(FilesTest, NamedFiles)
{
    Make("one.png");
    Make("page.htm");
    Files image;
    image.Fill(Dir(), "one.png", false);
    EXPECT_TRUE(image.Images().isEmpty());
    EXPECT_EQ(Path("one.png"), image.SourceFile());
    Files page;
    page.Fill(Dir(), "page.htm", false);
    EXPECT_EQ(Path("page.htm"), page.SourceFile());
    Files missing;
    missing.Fill(Dir(), "missing.png", false);
    EXPECT_TRUE(missing.SourceFile().isEmpty());
    EXPECT_TRUE(missing.Images().isEmpty());
}

// With the single-file flag a folder's image is the source file, not an image of the list.
TEST_F(FilesTest, SingleFileFlag)
{
    Make("single/only.png");
    Files files;
    files.Fill(Dir(), "single", true);
    EXPECT_TRUE(files.Images().isEmpty());
    EXPECT_EQ(Path("single/only.png"), files.SourceFile());
}

// A name without suffix that exists neither in the folder nor, with ".html", in the working directory: no source file.
TEST_F(FilesTest, BareNameWithoutPage)
{
    Files files;
    files.Fill(Dir(), "nowhere", false);
    EXPECT_TRUE(files.SourceFile().isEmpty());
    EXPECT_TRUE(files.Images().isEmpty());
}

// The file-kind predicates, in any case.
TEST(FileKindsTest, Predicates)
{
    EXPECT_TRUE(IsHtmlSuffix("html"));
    EXPECT_TRUE(IsHtmlSuffix("HTM"));
    EXPECT_FALSE(IsHtmlSuffix("xhtml"));
    EXPECT_FALSE(IsHtmlSuffix(""));
    EXPECT_TRUE(IsHtml("/a.b/index.Html"));
    EXPECT_FALSE(IsHtml("/a.html/index"));
    EXPECT_FALSE(IsHtml("page.html.png"));
    const struct
    {
        const char* suffix;
        const char* format;
    } formats[] = {{"png", "PNG"}, {"PNG", "PNG"}, {"jpg", "JPG"}, {"JPEG", "JPG"},
                   {"bmp", "BMP"}, {"gif", nullptr}, {"", nullptr}};
    for (const auto& entry : formats) {
        const char* format = GetImageFormat(entry.suffix);
        if (entry.format == nullptr)
            EXPECT_EQ(nullptr, format) << entry.suffix;
        else
            EXPECT_STREQ(entry.format, format) << entry.suffix;
    }
}
