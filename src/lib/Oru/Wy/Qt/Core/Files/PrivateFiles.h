// Opening files without following links, and the checks of files and folders that only their owner may use.
#pragma once

#include <string>

namespace Oru::Wy::Qt::Core {

enum class FileAccess
{
    // Any regular file.
    Any,
    // A regular file owned by the running user, without group or other access.
    Private
};

// Opens `path` with `flags` (never following a symbolic link; `mode` when it is
// created) and checks the opened file as `access` demands. The open never blocks
// (a FIFO or a device in the file's place is refused as "not a regular file");
// O_NONBLOCK is cleared again unless `flags` holds it. The descriptor, or -1 with
// the reason in `problem` (when given).
int OpenRegularFile(const std::string& path, int flags, unsigned int mode, FileAccess access,
                    std::string* problem = nullptr);

// The whole content of a private regular file; throws BaseException naming the
// file and the reason.
std::string ReadPrivateFile(const std::string& path);

// The whole content of a regular file of any owner and mode (outside input such as
// a source list); throws Exception::File naming the file and the reason.
std::string ReadRegularFile(const std::string& path);

// Creates the folder `path` and its parent folder when missing (mode 0700). True
// when both are real folders (no link) and `path` is owned by the running user,
// without group or other access; the parent is either the same, or sticky and
// owned by root or the running user (as /tmp is), so that nobody else can rename
// or remove `path`. Otherwise false with the reason in `problem` (when given).
bool EnsurePrivateDirectory(const std::string& path, std::string* problem = nullptr);

} // namespace Oru::Wy::Qt::Core
