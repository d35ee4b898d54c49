// The environment entries that preload a shared object of the build into a program as built, wherever the build folder lies.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace Oru::Testing {

// "LD_PRELOAD=<file name>" and "LD_LIBRARY_PATH=<its folder>" (then the
// test's own list): the loader splits LD_PRELOAD at blanks as well as colons,
// and the build folder's path may hold a blank; a name without a slash is
// looked up on LD_LIBRARY_PATH, which is split at colons only.
inline std::vector<std::string> PreloadEnvironment(const std::string& module)
{
    const std::size_t slash = module.rfind('/');
    const char* paths = std::getenv("LD_LIBRARY_PATH");
    return {"LD_PRELOAD=" + module.substr(slash + 1),
            "LD_LIBRARY_PATH=" + module.substr(0, slash) + (paths && *paths ? std::string(":") + paths : "")};
}

// Whether an environment entry sets one of the two.
inline bool SetsPreload(const std::string& entry)
{
    return entry.rfind("LD_PRELOAD=", 0) == 0 || entry.rfind("LD_LIBRARY_PATH=", 0) == 0;
}

} // namespace Oru::Testing
