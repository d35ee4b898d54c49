// Opening a path below a folder without following any symbolic link below it.
#pragma once

#include "Oru/DevireController/Web/FileDescriptor.h"

#include <string>
#include <string_view>

namespace Oru::DevireController::Communication {

// Opens `relative` below `folder`: the folder itself may be reached through
// links, but no component below it is followed when it is a link, so that a
// link placed or swapped in below the folder leads nowhere. Empty and "."
// components are passed over; `flags` (open(2)'s) apply to the last
// component, with O_NOFOLLOW and O_CLOEXEC added; the folders on the way are
// opened as directories. On failure the descriptor is invalid and errno
// tells why: ELOOP for a link met on the way, EXDEV for a ".." component or
// an absolute `relative`.
// Threads: any.
FileDescriptor OpenBeneath(const std::string& folder, std::string_view relative, int flags);

} // namespace Oru::DevireController::Communication
