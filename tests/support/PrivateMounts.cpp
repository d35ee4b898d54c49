// The test program's own mount namespace, and why programs cannot run in private ones here.
#include "support/PrivateMounts.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace Oru::Testing {

namespace {

std::string& Unavailable()
{
    static std::string reason = "the test program did not enter its own mount namespace";
    return reason;
}

} // namespace

const std::string& PrivateMountsUnavailable()
{
    return Unavailable();
}

void EnterTestMountNamespace()
{
    if (unshare(CLONE_NEWNS) != 0) {
        Unavailable() = std::string("unshare: ") + std::strerror(errno);
        return;
    }
    // Until the mounts are private, a mount here would show in the machine's namespace too.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        Unavailable() = std::string("private mounts: ") + std::strerror(errno);
        return;
    }
    Unavailable().clear();
}

} // namespace Oru::Testing
