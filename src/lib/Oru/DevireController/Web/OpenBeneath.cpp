// A walk from a folder down a relative path, one component at a time, with O_NOFOLLOW.
#include "Oru/DevireController/Web/OpenBeneath.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace Oru::DevireController::Communication {

// Walks down from an open folder, opening each directory relative to the descriptor of the one
// before, and holds the last component back for the caller's `flags`. For "a//b/./c" it opens a,
// then b inside a, and at last c inside b.
FileDescriptor OpenBeneath(const std::string& folder, std::string_view relative, int flags)
{
    if (!relative.empty() && relative.front() == '/') {
        errno = EXDEV;
        return FileDescriptor();
    }
    FileDescriptor current(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.IsValid())
        return current;
    // Stays "." when `relative` is empty or ends in a slash or ".", so the folder reached is
    // itself opened with `flags`.
    std::string last = ".";
    for (;;) {
        const std::size_t slash = relative.find('/');
        const std::string_view part = relative.substr(0, slash);
        // Checked before the final test, so ".." is refused as last component too.
        if (part == "..") {
            errno = EXDEV;
            return FileDescriptor();
        }
        const bool final = slash == std::string_view::npos;
        if (!part.empty() && part != ".") {
            if (final) {
                last = std::string(part);
                break;
            }
            const std::string name(part);
            FileDescriptor next(::openat(current.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!next.IsValid()) {
                // A link to a folder fails as no directory: told apart here.
                struct stat status{};
                if (errno == ENOTDIR && ::fstatat(current.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(status.st_mode))
                    errno = ELOOP;
                return next;
            }
            // The assignment swaps, so the parent's descriptor moves into `next` and is closed at
            // the end of this block.
            current = std::move(next);
        }
        if (final)
            break;
        relative.remove_prefix(slash + 1);
    }
    return FileDescriptor(::openat(current.Get(), last.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
}

} // namespace Oru::DevireController::Communication
