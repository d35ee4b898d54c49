// Private folders and files: created closed to others, and refused when a link, another owner or open modes could let others in.
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"

#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace Oru::Wy::Qt::Core;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Runs the private-file functions against real folders, links and FIFOs inside a temporary folder
// that each test gets anew. The fixture only works out paths; a test or a case's arrange step
// builds the state on disk, sets its modes explicitly, and then makes the call. Refusals come back
// in three forms: EnsurePrivateDirectory returns false and fills a problem text, OpenRegularFile
// returns -1 and fills one too, and the two read functions throw BaseException with the text in
// what().
class PrivateFilesTest : public ::testing::Test
{
protected:
    fs::path Parent() const { return folder.Path() / "brelo"; }
    fs::path Child() const { return Parent() / "work"; }

    Oru::Testing::TemporaryFolder folder{"oru-private"};
};

// A folder created open to others, or a second call that fails on an existing private folder.
TEST_F(PrivateFilesTest, MissingFoldersAreCreatedPrivate)
{
    std::string problem;
    // Neither level exists yet, so this one call has to make both the parent and the child.
    ASSERT_TRUE(EnsurePrivateDirectory(Child().string(), &problem)) << problem;
    // Masking with perms::all keeps the 0777 bits and drops setuid, setgid and sticky. The result
    // must equal 0700, so a single group or other bit fails the test.
    EXPECT_EQ(fs::status(Parent()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(Child()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(EnsurePrivateDirectory(Child().string()));
}

// A shared temporary folder such as /tmp (mode 1777) refused as the parent, or a
// folder made in it that others may enter.
TEST_F(PrivateFilesTest, StickyParentOpenToOthersIsAccepted)
{
    fs::create_directory(Parent());
    // The mode is set by chmod because create_directory makes folders with 0777 cut by the umask
    // and no sticky bit.
    chmod(Parent().c_str(), 01777);
    std::string problem;
    ASSERT_TRUE(EnsurePrivateDirectory(Child().string(), &problem)) << problem;
    EXPECT_EQ(fs::status(Child()).permissions() & fs::perms::all, fs::perms::owner_all);
    // perms::mask covers 07777, so the sticky bit is compared as well: the call must leave the
    // parent at 01777 and not tighten it to 0700.
    EXPECT_EQ(fs::status(Parent()).permissions() & fs::perms::mask,
              fs::perms::all | fs::perms::sticky_bit);
}

// One layout that must be refused. The name ends up in the test's name, so it has to be unique in
// the suite and made of letters, digits or underscores.
struct FolderCase
{
    const char* name;
    // Called while neither path exists; it creates whatever the case needs.
    std::function<void(const fs::path& parent, const fs::path& child)> arrange;
    const char* problem;
};

class PrivateFolderRefusalTest : public PrivateFilesTest, public ::testing::WithParamInterface<FolderCase>
{
};

// A folder that someone else can change taken as private.
TEST_P(PrivateFolderRefusalTest, FolderIsRefused)
{
    // An ASSERT that fails inside arrange leaves only that lambda. The test is then marked as
    // failed, but the lines below still run.
    GetParam().arrange(Parent(), Child());
    std::string problem;
    EXPECT_FALSE(EnsurePrivateDirectory(Child().string(), &problem));
    EXPECT_THAT(problem, HasSubstr(GetParam().problem));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PrivateFolderRefusalTest,
    ::testing::Values(
        FolderCase{"OpenParent",
                   [](const fs::path& parent, const fs::path&) {
                       fs::create_directory(parent);
                       // Others may enter and list this parent but not write to it, and that is
                       // already enough for a refusal. The child is not created, so the reason can
                       // only be the parent.
                       chmod(parent.c_str(), 0755);
                   },
                   "is open to group or others"},
        FolderCase{"ParentOpenToOthersWithoutStickyBit",
                   [](const fs::path& parent, const fs::path&) {
                       fs::create_directory(parent);
                       // This differs from the accepted 01777 by the sticky bit alone. Without
                       // that bit, anyone who may write to the folder can rename or delete entries
                       // that belong to others.
                       chmod(parent.c_str(), 0777);
                   },
                   "is open to group or others"},
        FolderCase{"StickyParentOfAnotherUser",
                   [](const fs::path& parent, const fs::path&) {
                       fs::create_directory(parent);
                       chmod(parent.c_str(), 01777);
                       // The next user id stands for any other owner, and a group of -1 leaves the
                       // group as it is. Giving a folder away needs the right to change owners,
                       // usually root's, or the case fails here.
                       ASSERT_EQ(chown(parent.c_str(), geteuid() + 1, static_cast<gid_t>(-1)), 0);
                   },
                   "is not owned by the running user"},
        FolderCase{"OpenChildInStickyParent",
                   [](const fs::path& parent, const fs::path& child) {
                       fs::create_directory(parent);
                       chmod(parent.c_str(), 01777);
                       fs::create_directory(child);
                       // The parent is of the accepted kind, so the refusal is about the child: an
                       // existing open folder is refused, not repaired to 0700.
                       chmod(child.c_str(), 0755);
                   },
                   "is open to group or others"},
        FolderCase{"OpenChild",
                   [](const fs::path& parent, const fs::path& child) {
                       fs::create_directory(parent);
                       // With a umask of 022 the new parent would be 0755 and be refused with the
                       // very same text, which would hide whether the child was checked at all.
                       chmod(parent.c_str(), 0700);
                       fs::create_directory(child);
                       chmod(child.c_str(), 0770);
                   },
                   "is open to group or others"},
        FolderCase{"LinkedChild",
                   [](const fs::path& parent, const fs::path& child) {
                       fs::create_directory(parent);
                       chmod(parent.c_str(), 0700);
                       fs::create_directory(parent / "elsewhere");
                       chmod((parent / "elsewhere").c_str(), 0700);
                       // The target is a 0700 folder of the same owner, so the link itself is the
                       // one thing left to object to.
                       fs::create_directory_symlink(parent / "elsewhere", child);
                   },
                   "is not a folder"},
        FolderCase{"OtherOwner",
                   [](const fs::path& parent, const fs::path& child) {
                       fs::create_directory(parent);
                       chmod(parent.c_str(), 0700);
                       fs::create_directory(child);
                       chmod(child.c_str(), 0700);
                       ASSERT_EQ(chown(child.c_str(), geteuid() + 1, static_cast<gid_t>(-1)), 0);
                   },
                   "is not owned by the running user"},
        FolderCase{"FileInPlace",
                   [](const fs::path& parent, const fs::path& child) {
                       fs::create_directory(parent);
                       chmod(parent.c_str(), 0700);
                       std::ofstream(child.string()) << "x";
                   },
                   "is not a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

// A link or a FIFO opened as the file, or a private read that accepts an open mode.
TEST_F(PrivateFilesTest, RegularFilesOnly)
{
    const fs::path file = folder.Path() / "settings.json";
    std::ofstream(file.string()) << "text";
    // A new file gets 0666 cut by the umask, often 0644, which the private read refuses.
    chmod(file.c_str(), 0600);
    EXPECT_EQ(ReadPrivateFile(file.string()), "text");

    const fs::path link = folder.Path() / "link.json";
    fs::create_symlink(file, link);
    std::string problem;
    // The link leads to a file that was just read successfully, and FileAccess::Any puts no demand
    // on the mode, so the link alone causes the -1.
    EXPECT_EQ(OpenRegularFile(link.string(), O_RDONLY, 0, FileAccess::Any, &problem), -1);
    EXPECT_THROW(ReadPrivateFile(link.string()), Oru::Wy::Core::BaseException);

    const fs::path fifo = folder.Path() / "fifo";
    // Nothing opens the other end. A plain blocking open for reading would wait here for a writer
    // and hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(OpenRegularFile(fifo.string(), O_RDONLY, 0, FileAccess::Any, &problem), -1);
    EXPECT_THAT(problem, HasSubstr("is not a regular file"));

    // The same file is now readable by others: the open with FileAccess::Any still accepts it,
    // while ReadPrivateFile must not.
    chmod(file.c_str(), 0644);
    const int fd = OpenRegularFile(file.string(), O_RDONLY, 0, FileAccess::Any);
    EXPECT_GE(fd, 0);
    // Opened without blocking, then left blocking as asked.
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    close(fd);
    try {
        ReadPrivateFile(file.string());
        FAIL() << "no exception";
    } catch (const Oru::Wy::Core::BaseException& exception) {
        EXPECT_THAT(exception.what(), HasSubstr(file.string() + " is open to group or others"));
    }
}

// A FIFO or a device read as outside input blocks the reader for good; a link is
// never followed.
TEST_F(PrivateFilesTest, ReadRegularFileReadsOnlyRegularFiles)
{
    const fs::path file = folder.Path() / "uris.json";
    std::ofstream(file.string()) << "{}";
    // Unlike ReadPrivateFile, this read accepts 0644; it is the kind of file that counts.
    chmod(file.c_str(), 0644);
    EXPECT_EQ(ReadRegularFile(file.string()), "{}");

    const fs::path fifo = folder.Path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path link = folder.Path() / "link";
    fs::create_symlink(file, link);
    const struct
    {
        fs::path path;
        const char* problem;
    } refused[] = {{fifo, "is not a regular file"},
                   {"/dev/null", "is not a regular file"},
                   {link, "Impossible to open file"},
                   {folder.Path() / "missing", "No such file or directory"}};
    for (const auto& entry : refused) {
        SCOPED_TRACE(entry.path);
        try {
            ReadRegularFile(entry.path.string());
            // ADD_FAILURE lets the loop go on to the remaining paths, where FAIL would leave the
            // test.
            ADD_FAILURE() << "no exception";
        } catch (const Oru::Wy::Core::BaseException& exception) {
            EXPECT_THAT(exception.what(), HasSubstr(entry.path.string()));
            EXPECT_THAT(exception.what(), HasSubstr(entry.problem));
        }
    }
}

} // namespace
