// The file routes on a loopback server over fixture files in a temporary folder: sizes, ranges, types, tails, name checks.
#include "Oru/DevireController/TestDriver/Operations/FileQuery.h"

#include "support/HexBytes.h"
#include "support/RouteAnswers.h"
#include "support/TemporaryFolder.h"
#include "support/WebServerUnderTest.h"

#include "Oru/Wy/Core/Exception.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Oru::DevireController::FileQuery;
using Oru::Testing::HttpAnswer;
using Oru::Testing::TemporaryFolder;
namespace fs = std::filesystem;

// The length is given because the text holds a NUL byte; without it the string would end after
// four bytes.
const std::string Binary("\x89PNG\0\r\n\x1a", 8);

// Creates missing parent folders, so names such as "dir.d/file" need no preparation, and replaces
// a file that already exists. The stream is a temporary, so the bytes are flushed and the file is
// closed before the function returns.
void Write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class FileQueryTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        // Six bytes with the breaks at offsets 1, 3 and 5; the ranges and tails in the tests below
        // are counted from this text.
        for (const char* name : {"three.txt", "page.html", "page.htm", "data.json", "a.log", "a.cfg", "a.sh"})
            Write(folder / name, "a\nb\nc\n");
        Write(folder / "empty.log", "");
        // A name that contains a comma shows how a route splits its query: the size is 2 if the
        // whole query is the name, and 6 if the name ends at the comma.
        Write(folder / "three.txt,5", "xy");
        // Besides the known image types these cover an upper-case extension, an unknown one, none
        // at all, a dot that belongs only to the folder's name, and a dot with nothing after it.
        for (const char* name :
             {"p.jpg", "p.jpeg", "p.png", "p.bmp", "P.JPG", "blob.bin", "noext", "dir.d/file", "trail."})
            Write(folder / name, Binary);
        Write(folder / "sub" / "inner.txt", "inner\n");
        Write(outside.Path() / "secret.txt", "classified\n");
        // One link leads out of the folder and the next one to a place inside it; both have real
        // targets, so a refusal cannot come from a missing file.
        fs::create_symlink(outside.Path() / "secret.txt", folder / "out.txt");
        fs::create_symlink(folder / "sub", folder / "alias");
        files.AddRoutes(*s.server, "/file");
    }

    HttpAnswer Get(const std::string& uri) const { return s.GetAnswer(uri); }
    // The full name as it appears in the error messages.
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    TemporaryFolder root{"file-query"};
    TemporaryFolder outside{"file-query-outside"};
    // The served folder lies one level below the temporary root, so "../files/three.txt" leads out
    // of it and back to an existing file. It is declared after root and before files because each
    // is initialised from the one before.
    const fs::path folder = root.Path() / "files";
    FileQuery files{nullptr, s.factory, folder.string()};
};

// The size route takes the whole query as the name, commas included.
TEST_F(FileQueryTest, Sizes)
{
    const HttpAnswer answer = Get("/file/size?three.txt");
    EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine);
    EXPECT_EQ("text/plain", Oru::Testing::ContentType(answer));
    EXPECT_EQ("6", answer.body);
    EXPECT_EQ("0", Get("/file/size?empty.log").body);
    EXPECT_EQ("2", Get("/file/size?three.txt,5").body);
    EXPECT_EQ("6", Get("/file/size?sub/inner.txt").body);
}

// Ranges, ends that mean the end of the file, and the types by extension
// (exact case); binary types end with CR, LF and a NUL byte.
TEST_F(FileQueryTest, ContentAndTypes)
{
    // The ending is sent after the requested range and is not part of it: "blob.bin,7" gives the
    // file's last byte followed by these three.
    const std::string binaryAnswer = Binary + std::string("\r\n\0", 3);
    // The numbers are the first offset and the offset after the last byte, so "2,4" gives bytes 2
    // and 3, "b\n". An end of 0, below 0 or past the size means the end of the file. A begin equal
    // to the size, here 6, gives an empty body, and an empty begin counts as 0 when nothing
    // follows it. Fields after the end are ignored.
    const struct
    {
        const char* uri;
        const char* type;
        std::string body;
    } cases[] = {
        {"/file?three.txt", "text/plain", "a\nb\nc\n"},
        {"/file/content?three.txt", "text/plain", "a\nb\nc\n"},
        {"/file?three.txt,", "text/plain", "a\nb\nc\n"},
        {"/file?three.txt,2", "text/plain", "b\nc\n"},
        {"/file?three.txt,2,4", "text/plain", "b\n"},
        {"/file?three.txt,6", "text/plain", ""},
        {"/file?three.txt,1,0", "text/plain", "\nb\nc\n"},
        {"/file?three.txt,1,-3", "text/plain", "\nb\nc\n"},
        {"/file?three.txt,1,100", "text/plain", "\nb\nc\n"},
        {"/file?three.txt,0,6,ignored", "text/plain", "a\nb\nc\n"},
        {"/file?three%2Etxt", "text/plain", "a\nb\nc\n"},
        {"/file?sub%2Finner.txt", "text/plain", "inner\n"},
        {"/file?empty.log", "text/plain", ""},
        {"/file?a.log", "text/plain", "a\nb\nc\n"},
        {"/file?a.cfg", "text/plain", "a\nb\nc\n"},
        {"/file?a.sh", "text/plain", "a\nb\nc\n"},
        {"/file?page.html", "text/html", "a\nb\nc\n"},
        {"/file?page.htm", "text/html", "a\nb\nc\n"},
        {"/file?data.json", "application/json", "a\nb\nc\n"},
        {"/file?p.jpg", "image/jpeg", binaryAnswer},
        {"/file?p.jpeg", "image/jpeg", binaryAnswer},
        {"/file?p.png", "image/png", binaryAnswer},
        {"/file?p.bmp", "image/bmp", binaryAnswer},
        {"/file?P.JPG", "application/octet-stream", binaryAnswer},
        {"/file?blob.bin", "application/octet-stream", binaryAnswer},
        {"/file?blob.bin,7", "application/octet-stream", std::string("\x1a\r\n\0", 4)},
        {"/file?noext", "application/octet-stream", binaryAnswer},
        {"/file?dir.d/file", "application/octet-stream", binaryAnswer},
        {"/file?trail.", "application/octet-stream", binaryAnswer},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Get(c.uri);
        EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << c.uri;
        EXPECT_EQ(c.type, Oru::Testing::ContentType(answer)) << c.uri;
        EXPECT_EQ(c.body, answer.body) << c.uri;
    }
}

TEST_F(FileQueryTest, Tails)
{
    // 305 bytes. For two lines the window is 2 * 80 = 160 bytes, which holds only one usable
    // break, so the answer is the whole window: 155 x and the five bytes of "\nend\n".
    Write(folder / "long.txt", std::string(300, 'x') + "\nend\n");
    Write(folder / "feed.txt", "a\fb\n");
    // One line without a break: a count of 0 still opens an 80-byte window, while 3 lines ask for
    // 240 bytes and so get all 200.
    Write(folder / "line.txt", std::string(200, 'y'));
    const struct
    {
        const char* uri;
        std::string body;
    } cases[] = {
        {"/file/tail?three.txt,1", "c\n"},
        {"/file/tail?three.txt,2", "b\nc\n"},
        {"/file/tail?three.txt,3", "a\nb\nc\n"},
        {"/file/tail?three.txt", "a\nb\nc\n"},
        {"/file/tail?three.txt,0", "a\nb\nc\n"},
        {"/file/tail?three.txt,-4", "a\nb\nc\n"},
        {"/file/tail?three.txt,1,ignored", "c\n"},
        {"/file/tail?empty.log,3", ""},
        {"/file/tail?feed.txt,1", "b\n"},
        // Fewer breaks than asked for in the window: the whole window, from mid-line.
        {"/file/tail?long.txt,1", "end\n"},
        {"/file/tail?long.txt,2", std::string(155, 'x') + "\nend\n"},
        {"/file/tail?line.txt,0", std::string(80, 'y')},
        {"/file/tail?line.txt,3", std::string(200, 'y')},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Get(c.uri);
        EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << c.uri;
        EXPECT_EQ("text/plain", Oru::Testing::ContentType(answer)) << c.uri;
        EXPECT_EQ(c.body, answer.body) << c.uri;
    }
}

TEST_F(FileQueryTest, RefusedRequests)
{
    const std::string syntax = "Specify the file name with ?file.ext uri syntax";
    // The range limits sit next to accepted ones in ContentAndTypes: begin 7 is past the six
    // bytes, while 6 is allowed; "4,2" is refused because a positive end must not lie before
    // begin, while an end of 0 means the end of the file. An empty begin is refused once an end
    // follows it. A folder, such as sub, is reported like a missing file.
    const struct
    {
        std::string uri;
        std::string message;
    } cases[] = {
        {"/file/size", "PreCondition !fileName.empty() " + syntax},
        {"/file/size?missing.txt", "PreCondition file File " + Path("missing.txt") + " doesn't exist"},
        {"/file/size?sub", "PreCondition file File " + Path("sub") + " doesn't exist"},
        {"/file", "PreCondition !fileName.empty()"},
        {"/file?,1", "PreCondition !fileName.empty()"},
        {"/file?three.txt,-1", "PreCondition begin >= 0"},
        {"/file?empty.log,1", "PreCondition begin <= capacity rolling occured"},
        {"/file?three.txt,7", "PreCondition begin <= capacity rolling occured"},
        {"/file?three.txt,4,2", "PreCondition last >= begin"},
        {"/file?three.txt,,3", "PreCondition !text.empty()"},
        {"/file?three.txt,x", "PreCondition isdigit(first) || first == '-' x"},
        {"/file/tail", "PreCondition count " + syntax},
        {"/file/tail?,3", "PreCondition !fileName.empty()"},
        {"/file/tail?three.txt,x", "PreCondition isdigit(first) || first == '-' x"},
        // The tail's name is not decoded.
        {"/file/tail?three%2Etxt", "PreCondition file File " + Path("three%2Etxt") + " doesn't exist"},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Get(c.uri);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << c.uri;
        EXPECT_EQ(c.message, Oru::Testing::ErrorMessage(answer)) << c.uri;
    }
}

// Every route refuses names that leave the folder, also when they only do so
// URL-decoded or through a symbolic link; a link below the folder is never
// followed, even to a place inside it.
TEST_F(FileQueryTest, NamesMustStayInTheFolder)
{
    const std::string outsideFile = (outside.Path() / "secret.txt").string();
    // Several of these lead back to a file inside the folder and are refused all the same, so the
    // path taken counts and not only where it ends. In the name with %00, decoding puts a NUL
    // after "three.txt", where a C file call would stop reading.
    const std::vector<std::string> names = {outsideFile,
                                            "/etc/hostname",
                                            "../files/three.txt",
                                            "sub/../../files/three.txt",
                                            "%2e%2e/files/three.txt",
                                            "..%2Ffiles%2Fthree.txt",
                                            "three.txt%00.png",
                                            "out.txt",
                                            "alias/inner.txt"};
    for (const std::string& name : names) {
        // The tail route does not decode its name, yet the encoded forms must be refused there
        // too, and not reported as missing.
        for (const std::string route : {"/file/size?", "/file?", "/file/content?", "/file/tail?"}) {
            const HttpAnswer answer = Get(route + name);
            EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << route << name;
            const std::string message = Oru::Testing::ErrorMessage(answer);
            // Position 0 means that the message starts with this text; what follows it differs
            // from name to name.
            EXPECT_EQ(0u, message.find("PreCondition allowed Refused file name ")) << route << name << ": " << message;
            EXPECT_EQ(std::string::npos, answer.body.find("classified")) << route << name;
        }
    }
}

// FilePath only forms the path: a relative name is put below the directory, an absolute one comes
// back unchanged, and an empty one throws. The refusal of names is tested through the routes.
TEST(FileQueryNamesTest, FilePathAndDirectory)
{
    Oru::DevireController::Communication::ResponseFactory factory;
    FileQuery plain{nullptr, factory, ""};
    EXPECT_EQ("a.txt", plain.FilePath("a.txt"));
    EXPECT_EQ("/x/a.txt", plain.FilePath("/x/a.txt"));
    FileQuery bound{nullptr, factory, "/var/log/x"};
    EXPECT_EQ("/var/log/x/a.txt", bound.FilePath("a.txt"));
    EXPECT_EQ("/y/a.txt", bound.FilePath("/y/a.txt"));
    // Directory() returns the text as it was set, and the trailing slash is not doubled when a
    // name is joined to it.
    bound.SetDirectory("/var/log/z/");
    EXPECT_EQ("/var/log/z/", bound.Directory());
    EXPECT_EQ("/var/log/z/a.txt", bound.FilePath("a.txt"));
    EXPECT_THROW(bound.FilePath(""), Oru::Wy::Core::Exception::PreCondition);
}

TEST(FileQueryNamesTest, DefaultBaseFolders)
{
    ::unsetenv("PREFIX");
    // Without PREFIX the last entry is /usr/share, which is already third in the list, so it
    // appears twice. With PREFIX set, the last entry becomes its share folder; the variable is
    // read again on the second call.
    EXPECT_EQ((std::vector<std::string>{"/tmp", "/var/log", "/usr/share", "/media", "/usr/share"}),
              FileQuery::DefaultBaseFolders());
    ::setenv("PREFIX", "/opt/x", 1);
    EXPECT_EQ("/opt/x/share", FileQuery::DefaultBaseFolders().back());
}

// The group without a folder reads paths on the device, but only below its base folders.
class PublicFileQueryTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        Write(base / "shown.txt", "shown\n");
        Write(base / "sub" / "deep.txt", "deep\n");
        Write(elsewhere / "hidden.txt", "hidden\n");
        // The link's own path lies below the base folder while its target does not.
        fs::create_symlink(elsewhere / "hidden.txt", base / "link.txt");
        files.AddRoutes(*s.server, "/file");
    }

    HttpAnswer Get(const std::string& uri) const { return s.GetAnswer(uri); }

    TemporaryFolder root{"public-file-query"};
    const fs::path base = root.Path() / "base";
    const fs::path elsewhere = root.Path() / "elsewhere";
    // With an empty folder, names are used as they are given. The last argument lists the base
    // folders, here one written with a trailing slash.
    FileQuery files{nullptr, s.factory, "", {base.string() + "/"}};
};

TEST_F(PublicFileQueryTest, PathsBelowABaseFolderAreRead)
{
    EXPECT_EQ("shown\n", Get("/file?" + (base / "shown.txt").string()).body);
    EXPECT_EQ("deep\n", Get("/file/tail?" + (base / "sub/deep.txt").string()).body);
    // The path goes through ".." but still ends below the base folder, so it is read; "shown\n"
    // has 6 bytes.
    EXPECT_EQ("6", Get("/file/size?" + (base / "sub/../shown.txt").string()).body);
    // Relative names resolve against the working folder.
    ASSERT_EQ(0, ::chdir(base.c_str()));
    // The working folder belongs to the whole process, so the chdir above also applies to the
    // server running in it.
    EXPECT_EQ("shown\n", Get("/file?shown.txt").body);
    // Below a base folder a missing file is reported as missing, unlike the refusal that
    // OtherPathsAreRefused expects.
    const HttpAnswer missing = Get("/file?" + (base / "none.txt").string());
    EXPECT_EQ("PreCondition file File " + (base / "none.txt").string() + " doesn't exist",
              Oru::Testing::ErrorMessage(missing));
}

// Outside the base folders a file is refused whether or not it exists.
TEST_F(PublicFileQueryTest, OtherPathsAreRefused)
{
    // hidden.txt exists and none.txt does not, yet both must get the same kind of refusal, so the
    // answer does not tell which files are there.
    const std::vector<std::string> names = {(elsewhere / "hidden.txt").string(), (elsewhere / "none.txt").string(),
                                            (base / "link.txt").string(), (base / "../elsewhere/hidden.txt").string(),
                                            "/etc/hostname", "%2Fetc%2Fhostname"};
    for (const std::string& name : names) {
        for (const std::string route : {"/file/size?", "/file?", "/file/tail?"}) {
            const HttpAnswer answer = Get(route + name);
            EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << route << name;
            const std::string message = Oru::Testing::ErrorMessage(answer);
            EXPECT_EQ(0u, message.find("PreCondition allowed Refused file name ")) << route << name << ": " << message;
        }
    }
}

TEST(LastLineIndexTest, BackwardSearch)
{
    const auto none = std::string::npos;
    // pos is the end of the searched part, with 0 standing for the whole text, and the last
    // character before it is passed over. Passing the found index plus one steps back a line: in
    // "a\nb\nc\n" pos 0 gives 3, pos 4 gives 1, and pos 2 gives npos.
    const struct
    {
        const char* name;
        std::string text;
        std::size_t pos;
        std::size_t index;
    } cases[] = {
        {"empty text", "", 0, none},
        {"final break passed over", "a\nb\n", 0, 1},
        {"no final break", "a\nb", 0, 1},
        {"from inside", "a\nb\nc\n", 4, 1},
        {"break before pos passed over", "a\nb\n", 2, none},
        {"form feed", "a\fb", 0, 1},
        {"only a break", "\n", 0, none},
        {"two breaks", "\n\n", 0, 0},
        {"no break", "abc", 0, none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.index, LastLineIndex(std::string_view(c.text), c.pos, FileQuery::LineBreaks)) << c.name;
    // An empty set of breaks matches nothing; a single character can also be given as the break.
    EXPECT_EQ(none, LastLineIndex(std::string_view("a\nb"), 0, ""));
    EXPECT_EQ(1u, LastLineIndex(std::string("a;b;"), 0, ';'));
}

TEST(GuessBytesTest, EightyBytesPerLineAtLeastOne)
{
    // Counts below one are treated as one line, so the window is never empty.
    EXPECT_EQ(80u, GuessBytes(-3));
    EXPECT_EQ(80u, GuessBytes(0));
    EXPECT_EQ(800u, GuessBytes(10));
    // No 32-bit overflow.
    EXPECT_EQ(uint64_t{2147483647} * 80, GuessBytes(2147483647));
}

// The routes' backward search over the file gives the tail that the search
// over the whole window gives, across chunk boundaries too.
TEST(TailStartTest, AgreesWithTheWindowSearch)
{
    TemporaryFolder folder{"tail-start"};
    Oru::DevireController::Communication::ResponseFactory factory;
    FileQuery files{nullptr, factory, folder.Path().string()};
    // Short texts for the edge cases: empty, only breaks, with and without a final break, and form
    // feeds mixed with newlines.
    std::vector<std::string> texts = {"", "\n", "\n\n", "a", "a\n", "a\nb", "\fa\f\nb\n\n", "x\n\ny\n"};
    // A fixed seed and a generator written out here give the same texts in each run; the unsigned
    // arithmetic wraps around without undefined behaviour.
    unsigned seed = 7;
    for (int k = 0; k < 40; ++k) {
        std::string text;
        // The lengths run 0, 7, 14 and so on up to 273.
        const int length = k * 7 % 300;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The higher bits are used because the low bits of such a generator repeat after short
            // periods. Two of the ten values become breaks, so lines are short and many windows
            // hold more breaks than are asked for.
            const unsigned pick = (seed >> 16) % 10;
            text.push_back(pick == 0 ? '\n' : pick == 1 ? '\f' : static_cast<char>('a' + pick));
        }
        texts.push_back(text);
    }
    // Breaks on both sides of the first chunk boundary from the end.
    std::string large(200000, 'z');
    // The middle three breaks are at 134463, 134464 and 134465, around the point 65536 bytes
    // before the end. The one at 199997 leaves "zz" as a last line without a final break.
    for (const std::size_t at : {std::size_t{1000}, large.size() - 65536 - 1, large.size() - 65536,
                                 large.size() - 65535, large.size() - 3})
        large[at] = '\n';
    texts.push_back(large);
    for (std::size_t t = 0; t < texts.size(); ++t) {
        Write(folder.Path() / "t", texts[t]);
        const int fd = ::open((folder.Path() / "t").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        const auto size = static_cast<int64_t>(texts[t].size());
        // Only the last two counts open a window longer than 65536 bytes, since 1000 lines make
        // 80000 and 8 lines just 640; without them the search would not cross the chunk boundary
        // in the large text. The largest count also checks that the window size does not overflow.
        for (const int count : {-1, 0, 1, 2, 3, 5, 8, 1000, 2147483647}) {
            const int64_t start = TailStart(fd, size, count);
            // TailStart gives an offset from the beginning of the file, so the expected tail is
            // everything from there to the end.
            EXPECT_EQ(files.Tail("t", count), texts[t].substr(static_cast<std::size_t>(start)))
                << "text " << t << " count " << count;
        }
        ::close(fd);
    }
}

TEST(FileReadTest, ReadsUpToTheEnd)
{
    TemporaryFolder folder{"file-read"};
    Write(folder.Path() / "f", "12345");
    std::ifstream file(folder.Path() / "f", std::ios::binary);
    EXPECT_EQ("12345", Read(file, 100));
    // A new stream is opened because the read above went past the end of the first. The reads
    // below continue where the previous one stopped: 2 bytes, the remaining 3, then an empty
    // string at the end.
    std::ifstream again(folder.Path() / "f", std::ios::binary);
    EXPECT_EQ("12", Read(again, 2));
    EXPECT_EQ("345", Read(again, 3));
    EXPECT_EQ("", Read(again, 3));
}

} // namespace
