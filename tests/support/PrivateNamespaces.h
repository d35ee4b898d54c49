// A program run as built on its real default paths: inside private mount (and network) namespaces, with temporary folders mounted over fixed system folders.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Oru::Testing {

// What runs the program: unshare (as root) makes the namespaces, a shell
// mounts each folder over its target (bind mounts, private to the run) and
// brings the private loopback up, then env starts the program with the
// assignments, which reach the program only (not unshare, the shell or mount).
struct PrivateRun
{
    // folder, target: `folder` is seen at `target` inside the run.
    std::vector<std::pair<std::string, std::string>> mounts;
    // A loopback of its own, where every port (52720 too) is free.
    bool privateNetwork = false;
    // NAME=value, for the program only.
    std::vector<std::string> environment;

    // The program to spawn (unshare) and its words.
    std::string Program() const { return "/usr/bin/unshare"; }

    std::vector<std::string> Words(const std::string& program, const std::vector<std::string>& words) const
    {
        std::vector<std::string> command{"--mount", "--propagation", "private"};
        if (privateNetwork)
            command.push_back("--net");
        // $1 the mount count, then folder and target pairs, then env's words.
        std::string script = "n=$1; shift; while [ \"$n\" -gt 0 ]; do mount --bind \"$1\" \"$2\" || exit 125; "
                             "shift 2; n=$((n - 1)); done; ";
        if (privateNetwork)
            script += "ip link set lo up || exit 125; ";
        script += "exec /usr/bin/env \"$@\"";
        command.insert(command.end(), {"/bin/sh", "-c", script, "sh", std::to_string(mounts.size())});
        for (const auto& [folder, target] : mounts)
            command.insert(command.end(), {folder, target});
        command.insert(command.end(), environment.begin(), environment.end());
        command.push_back(program);
        command.insert(command.end(), words.begin(), words.end());
        return command;
    }
};

} // namespace Oru::Testing
