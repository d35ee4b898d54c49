// The files of a listing that are regular files themselves, not links to one.
#pragma once

#include "Oru/Quellan/Infrastructure/Logs/ApplicationFiles.h"

namespace Oru::Quellan::Infrastructure {

// Keeps the order; an entry that lstat does not show as a regular file is dropped, so a
// link planted among the logs never brings its target along.
ApplicationFiles::Files RegularFilesOnly(const ApplicationFiles::Files& files);

} // namespace Oru::Quellan::Infrastructure
