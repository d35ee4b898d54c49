// The screenshot folder, opened without following symbolic links: name checks, file reads and capture writes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Oru::DevireController {

// Every operation opens the folder again and refuses it when it is a
// symbolic link, no directory or not owned by the effective user; below it
// a name's folders and its file are opened without following links, so
// that a link placed in the folder leads nowhere. Refusals and failures are
// PreCondition. Holds nothing but the path: any thread may use it.
class ScreenFolder
{
public:
    explicit ScreenFolder(std::string path) : _path(std::move(path)) {}

    // Threads: any.
    const std::string& Path() const { return _path; }

    // PreCondition "inside Screen file names stay in the screenshot folder:
    // <name>" for an empty or absolute name, a ".." component or a NUL byte.
    // Threads: any.
    static void CheckName(std::string_view name);

    // The whole file `name` (relative to the folder).
    // Threads: any.
    std::string Read(std::string_view name) const;
    // Calls `write` with the path of a new file of its own in the folder of
    // `name`, which carries the name's extension, then renames it to
    // `name` (replacing a link of that name, never its target). The new
    // file is removed when `write` throws.
    // Threads: any.
    void Write(std::string_view name, const std::function<void(const std::string& path)>& write) const;

private:
    const std::string _path;
};

} // namespace Oru::DevireController
