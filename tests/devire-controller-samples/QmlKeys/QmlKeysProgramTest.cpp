// The keyview program as a child process without modules, under the QML probe: its window's texts, no TCP port, little CPU when idle, and its end by SIGTERM or SIGINT.
#include "support/QmlProbe.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Oru::Testing::QmlProbeRun;

namespace {

// User and system CPU time of a process in clock ticks.
long long CpuTicks(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold blanks: count the fields after it.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long user = 0;
    long long system = 0;
    // Fields 3 to 15 of the line; utime and stime are 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            user = std::stoll(field);
        if (index == 15)
            system = std::stoll(field);
    }
    return user + system;
}

// The socket inodes among the process's descriptors.
std::set<std::string> SocketInodes(pid_t pid)
{
    std::set<std::string> inodes;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return inodes;
    while (dirent* entry = readdir(directory)) {
        char target[256] = {};
        const std::string link = folder + "/" + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        const std::string text(target, length > 0 ? static_cast<std::size_t>(length) : 0);
        if (text.rfind("socket:[", 0) == 0)
            inodes.insert(text.substr(8, text.size() - 9));
    }
    closedir(directory);
    return inodes;
}

// Listening TCP sockets (state 0A) of the process, over IPv4 and IPv6.
int ListeningTcpSockets(pid_t pid)
{
    const std::set<std::string> inodes = SocketInodes(pid);
    int listening = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream file(std::string("/proc/") + std::to_string(pid) + "/net/" + (table + 10));
        std::string line;
        std::getline(file, line);
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::vector<std::string> parts((std::istream_iterator<std::string>(fields)),
                                           std::istream_iterator<std::string>());
            if (parts.size() > 9 && parts[3] == "0A" && inodes.count(parts[9]) > 0)
                ++listening;
        }
    }
    return listening;
}

struct IdleCase
{
    const char* name;
    std::vector<std::string> arguments;
    int signal;
};

std::ostream& operator<<(std::ostream& os, const IdleCase& c)
{
    return os << c.name;
}

class QmlKeysProgramTest : public testing::TestWithParam<IdleCase>
{
};

const std::vector<IdleCase> IdleCases = {
    {"Threads", {}, SIGTERM},
    {"NoThreads", {"--nothreads"}, SIGTERM},
    {"NoThreadsBySigint", {"--nothreads"}, SIGINT},
    {"SingleDashAndUnknownWordsAreIgnored", {"-nothreads", "--unknown", "word"}, SIGTERM},
};

} // namespace

// Without modules: the window with its initial texts and an empty module list,
// no TCP port, almost no CPU over one second, and the signal ends it by that
// signal without a thread's goodbye.
TEST_P(QmlKeysProgramTest, IdleWithoutModulesUntilTheSignal)
{
    const IdleCase& idle = GetParam();
    QmlProbeRun run(ORU_KEYVIEW, idle.arguments);
    ASSERT_TRUE(run.Started());
    QmlProbeRun::Report report =
        run.WaitFor([](const QmlProbeRun::Report& r) { return r.count("main.visible") > 0; });
    ASSERT_EQ("true", report["main.visible"]) << run.Error();
    // The first report comes when the event loop begins, after the set-up.
    report = run.Command("report");
    EXPECT_EQ("", report["modules.text"]);
    EXPECT_EQ("press a key", report["key.text"]);
    EXPECT_EQ("lever", report["lever.text"]);
    EXPECT_EQ("dial", report["dial.text"]);
    EXPECT_EQ("Qml", report["main.title"]);

    EXPECT_EQ(0, ListeningTcpSockets(run.Pid()));
    const long long before = CpuTicks(run.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long long used = CpuTicks(run.Pid()) - before;
    const long long perSecond = sysconf(_SC_CLK_TCK);
    EXPECT_LT(used, perSecond / 5) << "idle, it used " << used << " of " << perSecond << " ticks in one second";

    // The colour button without modules changes nothing that shows.
    report = run.Click("Cycle key colours");
    EXPECT_EQ("press a key", report["key.text"]);

    ASSERT_EQ(0, kill(run.Pid(), idle.signal));
    const std::optional<int> status = run.Wait();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
    EXPECT_EQ(idle.signal, WTERMSIG(*status));
    EXPECT_EQ(std::string::npos, run.Error().find("Stopping thread")) << run.Error();
    EXPECT_EQ("", run.Output());
}

INSTANTIATE_TEST_SUITE_P(Cases, QmlKeysProgramTest, testing::ValuesIn(IdleCases),
                         [](const testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.name); });
