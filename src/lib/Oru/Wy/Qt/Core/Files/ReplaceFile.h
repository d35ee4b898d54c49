// Replacing a file's content so that a reader sees either the old or the new bytes.
#pragma once

#include "Oru/Wy/Qt/Core/Files/IFileSync.h"

#include <string>

namespace Oru::Wy::Qt::Core {

// Writes `content` into "." + name + ".tmp" beside `path` (the original's permission
// bits when it exists), forces it to the device and renames it over `path`. When the
// rename is refused because `path` is a mount point (a file mounted over), the file is
// truncated and written in place instead. Links are never followed. Throws
// BaseException naming the file and the reason; the temporary file is removed.
void ReplaceFile(const std::string& path, const std::string& content,
                 const IFileSync& fileSync = IFileSync::System());

} // namespace Oru::Wy::Qt::Core
