// Runs a program in a private mount namespace (EnterPrivateMounts) and, with --net, a network
// namespace of its own whose loopback is up; env then starts the program with its assignments.
//   OruPrivateRun [--net] <count> (<source> <target>)... [NAME=value...] <program> [words...]
// A set-up failure ends it with 125 and its reason on standard error.
#include "support/PrivateMounts.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& what)
{
    std::fprintf(stderr, "OruPrivateRun: %s: %s\n", what.c_str(), std::strerror(errno));
    return 125;
}

bool LoopbackUp()
{
    const int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = ioctl(sock, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ioctl(sock, SIOCSIFFLAGS, &request) == 0);
    close(sock);
    return up;
}

} // namespace

int main(int argc, char** argv)
{
    int next = 1;
    const bool network = next < argc && std::strcmp(argv[next], "--net") == 0;
    if (network)
        ++next;
    char* end = nullptr;
    const long count = next < argc ? std::strtol(argv[next], &end, 10) : -1;
    if (end == nullptr || *end != '\0' || count < 0 || next + 1 + 2 * count >= argc) {
        std::fprintf(stderr, "usage: OruPrivateRun [--net] <count> (<source> <target>)... [NAME=value...] "
                             "<program> [words...]\n");
        return 125;
    }
    ++next;
    std::vector<Oru::Testing::BindMount> mounts;
    for (long index = 0; index < count; ++index, next += 2)
        mounts.push_back({argv[next], argv[next + 1]});
    if (const char* failed = Oru::Testing::EnterPrivateMounts(mounts, std::string()))
        return Fail(failed);
    if (network && unshare(CLONE_NEWNET) != 0)
        return Fail("private network");
    if (network && !LoopbackUp())
        return Fail("loopback");
    std::vector<char*> words{const_cast<char*>("/usr/bin/env")};
    words.insert(words.end(), argv + next, argv + argc);
    words.push_back(nullptr);
    execv(words[0], words.data());
    return Fail("/usr/bin/env");
}
