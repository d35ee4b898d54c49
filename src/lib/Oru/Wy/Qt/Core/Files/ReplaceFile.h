// Replacing a file's content so that a reader sees either the old or the new bytes.
#pragma once

#include "Oru/Wy/Qt/Core/Files/IFileSync.h"

#include <string>

namespace Oru::Wy::Qt::Core {

// Writes `content` into a new file beside `path`, created exclusively under an
// unpredictable name ("." + name + ".tmp." and random letters), so that a file planted
// in a folder others may write neither blocks nor redirects the write; it takes the
// original's permission bits when `path` exists, is forced to the device and renamed
// over `path`. When the
// rename is refused because `path` is a mount point (a file mounted over), the file is
// truncated and written in place instead. Links are never followed. Throws
// BaseException naming the file and the reason; the temporary file is removed.
void ReplaceFile(const std::string& path, const std::string& content,
                 const IFileSync& fileSync = IFileSync::System());

} // namespace Oru::Wy::Qt::Core
