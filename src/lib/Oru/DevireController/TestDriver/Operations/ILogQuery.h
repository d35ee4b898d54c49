// The in-process access to the program's log files: their paths, sizes and byte ranges.
#pragma once

#include "Oru/DevireController/Web/FileDescriptor.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Oru::DevireController {

// An empty name stands for the default log file; ".log" is added to a name
// that does not end with it; names that leave the log folder are refused.
class ILogQuery
{
public:
    virtual ~ILogQuery() = default;

    // Threads: any.
    virtual std::string FilePath(std::string_view name) const = 0;
    // The size in bytes.
    // Threads: any.
    virtual int64_t Current(std::string_view name) const = 0;
    // Threads: any.
    virtual std::string Content(std::string_view name, int64_t begin, int64_t end) const = 0;
    // The checked log file opened with `flags` (open(2)'s) without following
    // links below the log folder; a regular file.
    // Threads: any.
    virtual Communication::FileDescriptor OpenChecked(std::string_view name, int flags) const = 0;
};

} // namespace Oru::DevireController
