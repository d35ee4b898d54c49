// Whole files and text files: round trips, the exact error texts, names, identity and the cached facts.
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Qt/Core/Files/File.h"
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"
#include "Oru/Wy/Qt/Core/Files/IFileSync.h"
#include "Oru/Wy/Qt/Core/Files/TextFile.h"
#include "Oru/Wy/Qt/Core/Files/TextFileFactory.h"

#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

using namespace Oru::Wy::Qt::Core;
using Oru::Testing::ReadFile;
using Oru::Testing::TemporaryFolder;
using Oru::Testing::WhatOf;
using Oru::Wy::Core::BaseException;

namespace {

// Answers a fixed errno for every sync and counts the calls.
class ScriptedFileSync : public IFileSync
{
public:
    explicit ScriptedFileSync(int error) : _error(error) {}

    int Sync(int descriptor) const override
    {
        ++calls;
        lastDescriptor = descriptor;
        return _error;
    }

    mutable int calls = 0;
    mutable int lastDescriptor = -1;

private:
    int _error;
};

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class FileTest : public ::testing::Test
{
protected:
    std::string PathOf(const std::string& name) const { return (folder.Path() / name).string(); }

    TemporaryFolder folder{"oru-file"};
};

// A write that loses bytes or a read that returns something else.
TEST_F(FileTest, WriteThenReadReturnsTheWholeContent)
{
    const QByteArray data("first\nsecond\0third", 18);
    File file(PathOf("data.bin"), false);
    file.Write(data);
    EXPECT_EQ(File(PathOf("data.bin"), false).Read(), data);
    EXPECT_EQ(file.Size(), 18);
}

// A write that appends instead of replacing, or refuses an empty buffer.
TEST_F(FileTest, WriteReplacesTheContentAndAnEmptyBufferEmptiesTheFile)
{
    WriteText(PathOf("data.txt"), "a longer old content");
    File file(PathOf("data.txt"), false);
    file.Write("new");
    EXPECT_EQ(ReadFile(PathOf("data.txt")), "new");
    file.Write(QByteArray());
    EXPECT_EQ(ReadFile(PathOf("data.txt")), "");
    EXPECT_EQ(file.Size(), 0);
}

// A sync flag that is ignored, or a sync asked of objects made without it.
TEST_F(FileTest, SyncRunsOnTheOpenDescriptorOnlyWhenAsked)
{
    ScriptedFileSync sync(0);
    File(PathOf("plain.txt"), false, sync).Write("x");
    EXPECT_EQ(sync.calls, 0);
    File(PathOf("synced.txt"), true, sync).Write("x");
    EXPECT_EQ(sync.calls, 1);
    EXPECT_GE(sync.lastDescriptor, 0);
    EXPECT_EQ(ReadFile(PathOf("synced.txt")), "x");
}

// The real fsync on a regular file must pass.
TEST_F(FileTest, SystemSyncSucceedsOnARegularFile)
{
    File file(PathOf("synced.txt"), true);
    file.Write("abc");
    EXPECT_EQ(ReadFile(PathOf("synced.txt")), "abc");
}

struct SyncFailureCase
{
    const char* name;
    int error;
    int errorNumber;
};

class FileSyncFailureTest : public FileTest, public ::testing::WithParamInterface<SyncFailureCase>
{
};

// fsync errors mapped to the wrong device code, or the written count kept.
TEST_P(FileSyncFailureTest, NamesTheMappedErrorNumberAndNoWrittenBytes)
{
    ScriptedFileSync sync(GetParam().error);
    File file(PathOf("synced.txt"), true, sync);
    const std::string absolute = file.FilePath();
    EXPECT_EQ(WhatOf<BaseException>([&] { file.Write("12345"); }, "nothing thrown"),
              "Write data to file failed: " + absolute + ", error: " + std::to_string(GetParam().errorNumber) +
                  " (#written: 0 - file size: 5)");
}

INSTANTIATE_TEST_SUITE_P(Errno, FileSyncFailureTest,
                         ::testing::Values(SyncFailureCase{"Eio", EIO, 2}, SyncFailureCase{"Enospc", ENOSPC, 8},
                                           SyncFailureCase{"Einval", EINVAL, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed flush that passes as success; the device full rejects the buffered bytes.
TEST_F(FileTest, FailedFlushNamesErrorZeroAndTheBytesHandedOver)
{
    std::filesystem::create_symlink("/dev/full", folder.Path() / "full");
    File file(PathOf("full"), false);
    EXPECT_EQ(WhatOf<BaseException>([&] { file.Write("abc"); }, "nothing thrown"),
              "Write data to file failed: " + PathOf("full") + ", error: 0 (#written: 3 - file size: 3)");
}

// A write whose bytes vanish passes unchecked; the null device keeps none of them.
TEST_F(FileTest, SizeCheckNamesTheSizeOnDiskAgainstTheExpectedSize)
{
    std::filesystem::create_symlink("/dev/null", folder.Path() / "null");
    File file(PathOf("null"), false);
    EXPECT_EQ(WhatOf<BaseException>([&] { file.Write("abcd"); }, "nothing thrown"),
              "Unexpected file size: " + PathOf("null") + ", current vs expected size: 0/4");
}

struct OpenFailureCase
{
    const char* name;
    // Relative to the temporary folder, which is the current directory.
    const char* path;
    bool read;
};

class FileOpenFailureTest : public FileTest, public ::testing::WithParamInterface<OpenFailureCase>
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(folder.Path() / "folder");
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.Path().string())));
    }
};

// An open error that names the absolute path, or a read failure of the wrong type.
TEST_P(FileOpenFailureTest, NamesThePathAsGiven)
{
    File file(GetParam().path, false);
    const std::string expected = std::string("Impossible to open file : ") + GetParam().path;
    if (GetParam().read) {
        EXPECT_EQ(WhatOf<Oru::Wy::Core::Exception::File>([&] { file.Read(); }, "no file exception"), expected);
    } else {
        EXPECT_EQ(WhatOf<BaseException>([&] { file.Write("x"); }, "nothing thrown"), expected);
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileOpenFailureTest,
    ::testing::Values(OpenFailureCase{"WriteIntoMissingFolder", "missing/file.txt", false},
                      OpenFailureCase{"WriteOntoFolder", "folder", false},
                      OpenFailureCase{"ReadMissingFile", "missing.txt", true},
                      OpenFailureCase{"ReadFromMissingFolder", "missing/file.txt", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase
{
    const char* name;
    const char* path;
    const char* fileName;
    const char* extension;
};

class FileNameTest : public ::testing::TestWithParam<NameCase>
{
};

// An extension taken after the last dot, or a name that keeps the folders.
TEST_P(FileNameTest, NameAndCompleteSuffix)
{
    const File file(GetParam().path, false);
    EXPECT_EQ(file.Name(), GetParam().fileName);
    EXPECT_EQ(file.Extension(), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(Paths, FileNameTest,
                         ::testing::Values(NameCase{"SeveralDots", "/a/b/archive.tar.gz", "archive.tar.gz", "tar.gz"},
                                           NameCase{"OneDot", "/a/b/c.json", "c.json", "json"},
                                           NameCase{"NoDot", "/a/b/README", "README", ""},
                                           NameCase{"DottedFolder", "/a.d/b/plain", "plain", ""},
                                           NameCase{"Relative", "pkg.v1.tar", "pkg.v1.tar", "v1.tar"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Identity by the path as given instead of the absolute path, or symbolic links resolved.
TEST_F(FileTest, IdentityIsTheAbsolutePath)
{
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.Path().string())));
    WriteText(folder.Path() / "x", "x");
    std::filesystem::create_symlink(folder.Path() / "x", folder.Path() / "link");
    const File relative("x", false);
    const File absolute(PathOf("x"), false);
    const File link(PathOf("link"), false);
    EXPECT_EQ(relative.FilePath(), PathOf("x"));
    EXPECT_TRUE(relative == absolute);
    EXPECT_FALSE(relative != absolute);
    EXPECT_FALSE(link == absolute);
    EXPECT_TRUE(link != absolute);
}

// The path of a missing file made absolute only once it exists.
TEST_F(FileTest, FilePathIsDefinedForMissingFiles)
{
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.Path().string())));
    const File file("sub/none.txt", false);
    EXPECT_EQ(file.FilePath(), PathOf("sub/none.txt"));
    EXPECT_FALSE(file.Exists());
    EXPECT_EQ(file.Size(), 0);
}

// A size that follows other programs' changes, or one that misses this object's own write.
TEST_F(FileTest, SizeIsCachedUntilTheObjectsOwnWrite)
{
    WriteText(PathOf("data.txt"), "12");
    File file(PathOf("data.txt"), false);
    EXPECT_EQ(file.Size(), 2);
    WriteText(PathOf("data.txt"), "12345");
    EXPECT_EQ(file.Size(), 2);
    file.Write("1234567");
    EXPECT_EQ(file.Size(), 7);
}

// Existence cached like the size, or a removal that reports success for nothing.
TEST_F(FileTest, ExistsAsksEachTimeAndRemoveSaysWhetherItRemoved)
{
    File file(PathOf("data.txt"), false);
    EXPECT_FALSE(file.Exists());
    WriteText(PathOf("data.txt"), "x");
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(file.MetadataChangeTime().isValid());
    EXPECT_TRUE(file.Remove());
    EXPECT_FALSE(file.Exists());
    EXPECT_FALSE(file.Remove());
}

// A text that stops at its first zero byte on the way out or in.
TEST_F(FileTest, TextFileRoundTripsAnEmbeddedZeroByte)
{
    const std::string text("before\0after\n", 13);
    TextFile(PathOf("text.txt")).Write(text);
    EXPECT_EQ(ReadFile(PathOf("text.txt")), text);
    TextFile file(PathOf("text.txt"));
    EXPECT_EQ(file.Read(), text);
    EXPECT_TRUE(file.Remove());
    EXPECT_EQ(WhatOf<Oru::Wy::Core::Exception::File>([&] { file.Read(); }, "no file exception"),
              "Impossible to open file : " + PathOf("text.txt"));
}

// Factories that share objects or drop the sync flag.
TEST_F(FileTest, FactoriesMakeNewObjectsOnThePath)
{
    FileFactory files;
    const auto first = files.Create(PathOf("a.tar.gz"), true);
    const auto second = files.Create(PathOf("a.tar.gz"), false);
    EXPECT_NE(first, second);
    EXPECT_TRUE(*first == *second);
    first->Write("bytes");
    EXPECT_EQ(second->Read(), QByteArray("bytes"));

    TextFileFactory texts;
    texts.Create(PathOf("b.txt"))->Write("text");
    EXPECT_EQ(texts.Create(PathOf("b.txt"))->Read(), "text");
}

} // namespace
