// The in-process reading of the files of one folder: sizes, byte ranges and last lines.
#pragma once

#include "Oru/DevireController/Web/FileDescriptor.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Oru::DevireController {

// Names are resolved against the directory (FilePath); this interface checks
// nothing else: a caller that takes names from requests checks them first.
class IFileQuery
{
public:
    virtual ~IFileQuery() = default;

    // Threads: any.
    virtual std::string Directory() const = 0;
    // Threads: any.
    virtual void SetDirectory(std::string directory) = 0;
    // The name alone when the directory is empty or the name absolute, else
    // the two joined by one '/'; PreCondition "!fileName.empty()" for an empty name.
    // Threads: any.
    virtual std::string FilePath(std::string_view name) const = 0;
    // Threads: any.
    virtual int64_t Size(std::string_view name) const = 0;
    // Threads: any.
    virtual std::string All(std::string_view name) const = 0;
    // The bytes from begin up to end; an end of 0 or below, or past the
    // file, means its end.
    // Threads: any.
    virtual std::string Content(std::string_view name, int64_t begin, int64_t end) const = 0;
    // The text after the count-th line break from the end (line feed or form
    // feed; a final one does not count), within the last count × 80 bytes.
    // Threads: any.
    virtual std::string Tail(std::string_view name, int count) const = 0;
    // The name checked as the file routes check it and opened with `flags`
    // (open(2)'s) without following links below the folder it must stay
    // in; what was opened is a regular file. The routes read only through
    // such a descriptor, so that a link swapped in after a check leads nowhere.
    // Threads: any.
    virtual Communication::FileDescriptor OpenChecked(std::string_view name, int flags) const = 0;
};

} // namespace Oru::DevireController
