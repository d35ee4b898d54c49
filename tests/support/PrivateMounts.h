// A forked child's own mount namespace, with temporary folders bind-mounted over fixed system paths, so that
// a program run on its default paths writes into the test's folders. Needs root.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <string>
#include <vector>

namespace Oru::Testing {

struct MountOver
{
    std::string folder;
    std::string target;
};

// In the child between fork and exec (system calls only): false, with errno
// set, when a step failed. The parent's mounts are untouched.
inline bool EnterPrivateMounts(const std::vector<MountOver>& mounts)
{
    if (unshare(CLONE_NEWNS) != 0)
        return false;
    // Nothing mounted here propagates back.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    for (const MountOver& over : mounts) {
        if (mount(over.folder.c_str(), over.target.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
    }
    return true;
}

} // namespace Oru::Testing
