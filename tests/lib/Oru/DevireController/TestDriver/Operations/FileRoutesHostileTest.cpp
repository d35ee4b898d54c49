// The file and log routes against a local attacker: links swapped in while requests run, and files larger than memory.
#include "Oru/DevireController/TestDriver/Operations/FileQuery.h"
#include "Oru/DevireController/TestDriver/Operations/LogOperation.h"
#include "Oru/DevireController/TestDriver/Operations/LogQuery.h"

#include "support/LoopbackHttpClient.h"
#include "support/TemporaryFolder.h"
#include "support/WebServerUnderTest.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace Oru::DevireController;
using Oru::Testing::HttpAnswer;
using Oru::Testing::TemporaryFolder;
namespace fs = std::filesystem;

const std::string Secret = "classified outside the folder\n";
const std::string Inside = "inside\n";

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Swaps `target` between a regular file and a link to `secret` until stopped,
// each state put in place by an atomic rename, as an attacker in /tmp would.
class LinkSwapper
{
public:
    LinkSwapper(fs::path target, fs::path secret) : _target(std::move(target)), _secret(std::move(secret))
    {
        _thread = std::thread([this] {
            const std::string link = _target.string() + ".link";
            const std::string file = _target.string() + ".file";
            // Each state holds a while, so that requests meet both, and a
            // check and an open may meet different ones.
            while (!_stop) {
                ::symlink(_secret.c_str(), link.c_str());
                std::rename(link.c_str(), _target.c_str());
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                Write(file, Inside);
                std::rename(file.c_str(), _target.c_str());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++_swaps;
            }
        });
    }
    ~LinkSwapper()
    {
        _stop = true;
        _thread.join();
    }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

    long Swaps() const { return _swaps; }

private:
    const fs::path _target;
    const fs::path _secret;
    std::atomic<bool> _stop{false};
    std::atomic<long> _swaps{0};
    std::thread _thread;
};

class FileLinkSwapTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        fs::create_directories(folder);
        Write(secret, Secret);
        Write(folder / "swap.txt", Inside);
        Write(folder / "swap.log", Inside);
        files.AddRoutes(*s.server, "/file");
        logs.AddRoutes(*s.server, "/log");
        clear.AddRoutes(*s.server, "/log");
    }

    // Whether an answer shows anything of the outside file: its bytes or its size.
    static bool ShowsSecret(const HttpAnswer& answer)
    {
        return answer.body.find("classified") != std::string::npos || answer.body == std::to_string(Secret.size());
    }

    TemporaryFolder root{"link-swap"};
    const fs::path folder = root.Path() / "files";
    const fs::path secret = root.Path() / "secret.log";
    FileQuery files{nullptr, s.factory, folder.string()};
    LogQuery logs{nullptr, s.factory, files};
    LogOperation clear{nullptr, s.factory, logs};
};

// A name checked while it is a file and opened once it is a link served the
// outside file: what is read is now decided on what was opened.
TEST_F(FileLinkSwapTest, RoutesNeverReadThroughASwappedLink)
{
    int outside = 0;
    int inside = 0;
    {
        LinkSwapper swapper(folder / "swap.txt", secret);
        LinkSwapper logSwapper(folder / "swap.log", secret);
        for (int round = 0; round < 150; ++round) {
            for (const std::string uri : {"/file?swap.txt", "/file/content?swap.txt", "/file/tail?swap.txt",
                                          "/file/size?swap.txt", "/log?swap", "/log/tail?swap", "/log/current?swap"}) {
                const HttpAnswer answer = s.GetAnswer(uri);
                outside += ShowsSecret(answer) ? 1 : 0;
                inside += answer.body == Inside || answer.body == std::to_string(Inside.size()) ? 1 : 0;
            }
        }
        EXPECT_GT(swapper.Swaps(), 0);
    }
    EXPECT_EQ(0, outside);
    // The race was run: the file was read while it was one.
    EXPECT_GT(inside, 0);
}

// The log clear truncated the file the link led to.
TEST_F(FileLinkSwapTest, ClearNeverEmptiesTheFileALinkLeadsTo)
{
    int cleared = 0;
    {
        LinkSwapper swapper(folder / "swap.log", secret);
        for (int round = 0; round < 500; ++round) {
            const HttpAnswer answer =
                Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(s.Port(), "POST", "/log/clear?swap"));
            cleared += answer.statusLine == "HTTP/1.1 200 OK" ? 1 : 0;
        }
    }
    EXPECT_EQ(Secret, ReadAll(secret));
    EXPECT_GT(cleared, 0);
}

// The process's peak resident memory in bytes.
long PeakResidentBytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// One GET whose body is counted as it arrives, never held.
struct CountedAnswer
{
    std::string head;
    unsigned long long bodyBytes = 0;
    // The last bytes of the body, at most three.
    std::string last;
};

// Reads into one buffer, so that the client's own memory stays flat too.
CountedAnswer GetCounted(int port, const std::string& uri)
{
    CountedAnswer answer;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return answer;
    timeval timeout{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string request = "GET " + uri + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return answer;
    }
    static char buffer[1 << 20];
    std::string pending;
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            break;
        std::string_view bytes(buffer, static_cast<std::size_t>(n));
        if (answer.head.empty()) {
            pending.append(bytes);
            const std::size_t end = pending.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            answer.head = pending.substr(0, end + 4);
            pending.erase(0, end + 4);
            bytes = pending;
        }
        answer.bodyBytes += bytes.size();
        answer.last += bytes.substr(bytes.size() > 3 ? bytes.size() - 3 : 0);
        answer.last.erase(0, answer.last.size() > 3 ? answer.last.size() - 3 : 0);
        pending.clear();
    }
    ::close(fd);
    return answer;
}

class LargeFileTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        fs::create_directories(folder);
        // Sparse: nothing is written but the last bytes.
        const int fd = ::open((folder / "big.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, ::ftruncate(fd, Size - 5));
        ASSERT_EQ(5, ::pwrite(fd, "end\n.", 5, Size - 5));
        ::close(fd);
        ASSERT_EQ(0, ::link((folder / "big.bin").c_str(), (folder / "big.log").c_str()));
        files.AddRoutes(*s.server, "/file");
        logs.AddRoutes(*s.server, "/log");
    }

    // Larger than 4 GiB: no 32-bit count can hold it.
    static constexpr long long Size = (4LL << 30) + 4096;
    // Far below the file: the answers may not hold it in memory.
    static constexpr long MemoryBound = 256L << 20;

    TemporaryFolder root{"large-file"};
    const fs::path folder = root.Path() / "files";
    FileQuery files{nullptr, s.factory, folder.string()};
    LogQuery logs{nullptr, s.factory, files};
};

// A whole file, and a tail of 2^31-1 lines (all of it, as it has no more
// breaks), were read into memory, and Content-Length was a 32-bit number.
TEST_F(LargeFileTest, AnswersStreamWithSixtyFourBitLengthsInBoundedMemory)
{
    const long before = PeakResidentBytes();

    const CountedAnswer whole = GetCounted(s.Port(), "/file?big.bin");
    EXPECT_EQ(0u, whole.head.find("HTTP/1.1 200 OK\r\n")) << whole.head;
    EXPECT_NE(std::string::npos, whole.head.find("\r\nContent-Length: " + std::to_string(Size + 3) + "\r\n"))
        << whole.head;
    EXPECT_EQ(static_cast<unsigned long long>(Size + 3), whole.bodyBytes);
    EXPECT_EQ(std::string("\r\n\0", 3), whole.last);

    // Fewer breaks than lines asked for: the whole window, here the whole file.
    const CountedAnswer tail = GetCounted(s.Port(), "/file/tail?big.bin,2147483647");
    EXPECT_NE(std::string::npos, tail.head.find("\r\nContent-Length: " + std::to_string(Size) + "\r\n"))
        << tail.head;
    EXPECT_EQ(static_cast<unsigned long long>(Size), tail.bodyBytes);
    EXPECT_EQ("\n.", tail.last.substr(1));
    EXPECT_EQ(".", s.GetAnswer("/log/tail?big,1").body);
    EXPECT_EQ(std::to_string(Size), s.GetAnswer("/file/size?big.bin").body);
    EXPECT_EQ(std::to_string(Size), s.GetAnswer("/log/current?big").body);

    EXPECT_LT(PeakResidentBytes() - before, MemoryBound);
}

} // namespace
