// A freshly unpacked folder tree: checked, then moved into its target folder without following any link there.
#pragma once

#include <string>

namespace Oru::Brelo {

// `staged` holds what one archive (`origin`, named in the messages) unpacked; `target` is the folder it belongs in, and
// `skipped` the name of an entry of `target` that is never touched (the staging
// folder itself). Nothing of `target` but folders is ever entered, and only by
// descriptors opened without following links, so that a link left there by an earlier
// package cannot lead a member outside. Runs on the package tool's one thread.
class StagedTree
{
public:
    StagedTree(std::string origin, std::string staged, std::string target, std::string skipped);

    // Refuses a device node, a FIFO or a socket, and a member whose place in `target`
    // is taken by a link or a file where a folder goes (or a folder where a file goes);
    // clears the set-user-ID and set-group-ID bits of what was unpacked. Changes nothing
    // in `target`. False with "Refused member <name> of <origin> : <cause>" in `problem`.
    bool Check(std::string& problem) const;

    // Moves every entry into `target` (a file or a link replaces the entry of its name,
    // a folder is moved whole or merged into the folder of its name, whose mode and
    // owner it takes); across file systems the entries are copied. False with the entry
    // and the cause in `problem`; what was moved before stays.
    bool Move(std::string& problem) const;

private:
    const std::string _origin;
    const std::string _staged;
    const std::string _target;
    const std::string _skipped;
};

} // namespace Oru::Brelo
