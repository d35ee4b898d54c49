// A freshly unpacked folder tree: checked, then moved into its target folder without following any link there.
#include "Oru/Brelo/Infra/Packages/StagedTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Oru::Brelo {

namespace {

// Both passes walk the staged tree and the target side by side, one pair of folder descriptors per
// level, and name each entry relative to its open folder, so that a path is never resolved again
// from the root. Check goes first and only reads the target; Move then renames entries, and falls
// back to copying when rename reports another file system. The first failure ends the whole
// recursion, with its text in the caller's `problem`. Move does not repeat the refusals by file
// type, so it relies on a Check that succeeded.
constexpr mode_t SetIdBits = S_ISUID | S_ISGID;

// An owned descriptor, closed at scope end.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : _fd(fd) {}
    ~Descriptor()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    // The source is left with -1, so exactly one object closes the descriptor.
    Descriptor(Descriptor&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            if (_fd >= 0)
                ::close(_fd);
            _fd = std::exchange(other._fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return _fd; }
    bool IsOpen() const { return _fd >= 0; }

private:
    int _fd;
};

std::string Reason(int error)
{
    return std::strerror(error);
}

// The roots have the empty path, so members read as relative names: "" and "usr" give "usr", then
// "usr" and "bin" give "usr/bin".
std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

// A folder below `parent`, never through a link.
Descriptor OpenFolder(int parent, const std::string& name)
{
    return Descriptor(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The names in the folder, read before any of them is moved.
bool Names(int folder, std::vector<std::string>& names)
{
    // closedir closes the descriptor it was given, so a duplicate is listed and `folder` stays
    // open for the caller. The duplicate shares its read position with `folder`, hence the rewind
    // before reading.
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    DIR* const listing = ::fdopendir(copy);
    if (listing == nullptr) {
        ::close(copy);
        return false;
    }
    ::rewinddir(listing);
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // must start at zero.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const int error = errno;
    ::closedir(listing);
    // Put back because closedir may change it and the callers build their message from errno.
    errno = error;
    return error == 0;
}

// The member that names a refusal inside a folder: its first entry when it has one.
std::string FirstMember(int folder, const std::string& path)
{
    std::vector<std::string> names;
    if (Names(folder, names) && !names.empty())
        return Join(path, names.front());
    return path;
}

// Holds references only, to the strings of the StagedTree and to the caller's `problem`, so it
// must not outlive the call that builds it. The const methods can still write `problem`, since it
// is a reference.
struct Walk
{
    const std::string& origin;
    const std::string& target;
    const std::string& skipped;
    std::string& problem;

    std::string TargetPath(const std::string& path) const { return target + "/" + path; }

    bool Refuse(std::string&, const std::string& member, const std::string& cause) const
    {
        problem = "Refused member " + member + " of " + origin + " : " + cause;
        return false;
    }

    // `place` is the target folder matching `staged`, or -1 where the target has none yet.
    bool Check(int staged, int place, const std::string& path) const
    {
        std::vector<std::string> names;
        if (!Names(staged, names))
            return Refuse(problem, path.empty() ? "." : path, "cannot be listed: " + Reason(errno));
        for (const std::string& name : names) {
            const std::string member = Join(path, name);
            // The entry itself is examined, not what a link points to; a link to a device is thus
            // judged as a link.
            struct stat status {};
            if (::fstatat(staged, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                return Refuse(problem, member, Reason(errno));
            if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
                return Refuse(problem, member, "a device node");
            if (S_ISFIFO(status.st_mode))
                return Refuse(problem, member, "a FIFO");
            if (S_ISSOCK(status.st_mode))
                return Refuse(problem, member, "a socket");
            // The staging folder sits directly in the target, so its name is refused at the top
            // level only; the same name deeper down cannot collide with it.
            if (path.empty() && name == skipped)
                return Refuse(problem, member, "the name of the staging folder");
            // A package that needs such a bit sets it in its post-install script.
            if (!S_ISLNK(status.st_mode) && (status.st_mode & SetIdBits) != 0 &&
                ::fchmodat(staged, name.c_str(), status.st_mode & 07777 & ~SetIdBits, 0) != 0)
                return Refuse(problem, member, "set-ID bits not cleared: " + Reason(errno));
            // Where `place` is -1 nothing can be in the way, so `exists` stays false and only the
            // checks on the staged entry itself remain.
            struct stat existing {};
            const bool exists =
                place >= 0 && ::fstatat(place, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
            // A file or a link may replace another file or link, but rename cannot put it over a
            // folder, so that is refused before anything has moved.
            if (!S_ISDIR(status.st_mode)) {
                if (exists && S_ISDIR(existing.st_mode))
                    return Refuse(problem, member, TargetPath(member) + " is a folder");
                continue;
            }
            const Descriptor inner = OpenFolder(staged, name);
            if (!inner.IsOpen())
                return Refuse(problem, member, Reason(errno));
            // Stays at -1 when the target has no such folder. The recursion still goes down,
            // because device nodes and set-ID bits must be found in new folders too.
            Descriptor innerPlace;
            if (exists) {
                // The message names something that would have passed through the link: with
                // usr/lib a link in the target and usr/lib/a.so staged, usr/lib/a.so is refused.
                // An empty staged folder is named itself.
                if (S_ISLNK(existing.st_mode))
                    return Refuse(problem, FirstMember(inner.Get(), member), TargetPath(member) + " is a link");
                if (!S_ISDIR(existing.st_mode))
                    return Refuse(problem, FirstMember(inner.Get(), member), TargetPath(member) + " is not a folder");
                innerPlace = OpenFolder(place, name);
                if (!innerPlace.IsOpen())
                    return Refuse(problem, member, TargetPath(member) + " : " + Reason(errno));
            }
            // The inner call has already filled `problem`, so the failure is passed up unchanged.
            if (!Check(inner.Get(), innerPlace.Get(), member))
                return false;
        }
        return true;
    }

    // The error comes as a value, read before the message is put together, as building strings
    // could change errno.
    bool Fail(const std::string& member, int error) const
    {
        problem = "Impossible to move " + member + " into " + target + " : " + Reason(error);
        return false;
    }

    // The owner (when the run may give it) and the mode of `status` on a folder of the target.
    bool TakeOver(int folder, const struct stat& status, const std::string& member) const
    {
        // Giving a file to another owner takes privileges, so a run that is not root keeps its own
        // user as owner and takes over just the mode.
        if (::geteuid() == 0 && ::fchown(folder, status.st_uid, status.st_gid) != 0)
            return Fail(member, errno);
        if (::fchmod(folder, status.st_mode & 07777) != 0)
            return Fail(member, errno);
        return true;
    }

    // A file or a link written under a new name beside its place, then renamed over it.
    bool CopyEntry(int staged, int place, const std::string& name, const struct stat& status,
                   const std::string& member) const
    {
        // For "a.conf" this is ".a.conf.brelo-copy". The old entry keeps its name and contents
        // until the final rename, so a failed copy does not damage it.
        const std::string fresh = "." + name + ".brelo-copy";
        // A copy left by an interrupted run would make the exclusive create or symlinkat fail.
        // Usually there is none, so the result is ignored.
        static_cast<void>(::unlinkat(place, fresh.c_str(), 0));
        if (S_ISLNK(status.st_mode)) {
            // readlinkat adds no terminator, so the returned length bounds the text: the link
            // "lib.so.1" fills 8 of the 9 bytes.
            std::vector<char> link(static_cast<std::size_t>(status.st_size) + 1);
            const ssize_t length = ::readlinkat(staged, name.c_str(), link.data(), link.size());
            if (length < 0)
                return Fail(member, errno);
            if (::symlinkat(std::string(link.data(), static_cast<std::size_t>(length)).c_str(), place,
                            fresh.c_str()) != 0)
                return Fail(member, errno);
        } else {
            const Descriptor from(::openat(staged, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            // Readable by the owner alone while it is being filled; the final mode follows once
            // the contents are complete.
            const Descriptor to(
                ::openat(place, fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!from.IsOpen() || !to.IsOpen())
                return Fail(member, errno);
            std::vector<char> buffer(1 << 16);
            for (;;) {
                const ssize_t count = ::read(from.Get(), buffer.data(), buffer.size());
                if (count < 0 && errno == EINTR)
                    continue;
                if (count < 0)
                    return Fail(member, errno);
                if (count == 0)
                    break;
                // write may accept only a part: of 65536 bytes with 40000 written, the next round
                // offers the remaining 25536.
                for (ssize_t done = 0; done < count;) {
                    const ssize_t written = ::write(to.Get(), buffer.data() + done, static_cast<std::size_t>(count - done));
                    if (written < 0 && errno == EINTR)
                        continue;
                    if (written < 0)
                        return Fail(member, errno);
                    done += written;
                }
            }
            if (!TakeOver(to.Get(), status, member))
                return false;
            // Set after the last write, which would otherwise update the modification time. Losing
            // the times does not fail the copy.
            const struct timespec times[2] = {status.st_atim, status.st_mtim};
            static_cast<void>(::futimens(to.Get(), times));
        }
        // Both names are in one folder, so this cannot cross file systems. It replaces the old
        // entry in one step, and a link of that name is replaced, not followed.
        if (::renameat(place, fresh.c_str(), place, name.c_str()) != 0)
            return Fail(member, errno);
        return true;
    }

    // Entries that were copied remain in the staged tree; removing them is left to the caller.
    bool Move(int staged, int place, const std::string& path) const
    {
        std::vector<std::string> names;
        if (!Names(staged, names))
            return Fail(path.empty() ? "." : path, errno);
        for (const std::string& name : names) {
            const std::string member = Join(path, name);
            struct stat status {};
            if (::fstatat(staged, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                return Fail(member, errno);
            struct stat existing {};
            const bool exists = ::fstatat(place, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
            if (S_ISDIR(status.st_mode)) {
                // With no entry of that name a single rename moves the whole subtree. Only when
                // that fails with EXDEV is an empty folder made, which the merge below then fills.
                // errno belongs to whichever of the two calls failed last.
                if (!exists) {
                    if (::renameat(staged, name.c_str(), place, name.c_str()) == 0)
                        continue;
                    // Across file systems the folder is rebuilt in place, entry by entry.
                    if (errno != EXDEV || ::mkdirat(place, name.c_str(), 0700) != 0)
                        return Fail(member, errno);
                }
                // Opened without following a link, so that one put there since the check fails here.
                const Descriptor inner = OpenFolder(staged, name);
                const Descriptor innerPlace = OpenFolder(place, name);
                if (!inner.IsOpen() || !innerPlace.IsOpen())
                    return Fail(member, errno);
                // Mode and owner come after the contents: a folder of mode 0555 set earlier would
                // keep a run that is not root from adding entries to it.
                if (!Move(inner.Get(), innerPlace.Get(), member) || !TakeOver(innerPlace.Get(), status, member))
                    return false;
                continue;
            }
            if (::renameat(staged, name.c_str(), place, name.c_str()) == 0)
                continue;
            // Only a different file system is answered with a copy; other errors would not be
            // cured by one.
            if (errno != EXDEV)
                return Fail(member, errno);
            if (!CopyEntry(staged, place, name, status, member))
                return false;
        }
        return true;
    }
};

} // namespace

StagedTree::StagedTree(std::string origin, std::string staged, std::string target, std::string skipped)
    : _origin(std::move(origin)), _staged(std::move(staged)), _target(std::move(target)), _skipped(std::move(skipped))
{
}

bool StagedTree::Check(std::string& problem) const
{
    // The staged root must be a real folder, while the target path may itself end in a link, as
    // only the first open has O_NOFOLLOW. Below both roots no link is followed.
    const Descriptor staged(::open(_staged.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const Descriptor place(::open(_target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!staged.IsOpen() || !place.IsOpen()) {
        problem = "Impossible to open " + (staged.IsOpen() ? _target : _staged) + " : " + Reason(errno);
        return false;
    }
    // The empty path marks the top level, where the staging folder's name is refused.
    return Walk{_origin, _target, _skipped, problem}.Check(staged.Get(), place.Get(), std::string());
}

bool StagedTree::Move(std::string& problem) const
{
    const Descriptor staged(::open(_staged.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const Descriptor place(::open(_target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!staged.IsOpen() || !place.IsOpen()) {
        problem = "Impossible to open " + (staged.IsOpen() ? _target : _staged) + " : " + Reason(errno);
        return false;
    }
    // Cleared first, so that after a success no text from an earlier call is left.
    problem.clear();
    return Walk{_origin, _target, _skipped, problem}.Move(staged.Get(), place.Get(), std::string());
}

} // namespace Oru::Brelo
