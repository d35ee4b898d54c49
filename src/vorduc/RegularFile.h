// Opening outside input files for reading only when they are regular files.
#pragma once

#include <ext/stdio_filebuf.h>

#include <istream>
#include <memory>
#include <string>

namespace Oru::DevireController::Vorduc {

// The reason a regular-file open refuses a file that exists but is something else.
constexpr const char* NotRegularFile = "not a regular file";

// Opens `path` read-only without blocking (a FIFO with no writer would hold the
// open, and its reads, for good), checks the opened descriptor and then switches
// it back to blocking reads. The descriptor, or -1 with the reason in `cause`:
// the system's text, or NotRegularFile for a FIFO, a device or a folder.
int OpenRegularFile(const char* path, std::string& cause);

// The image readers' "cannot read" text: the path, followed by ": not a regular
// file" for a file of another kind.
std::string CannotRead(const char* path, const std::string& cause);

// A regular file open for reading as a stream; owns its descriptor.
class RegularFileStream
{
public:
    // False from IsOpen, with the reason in Cause, when the file cannot be opened.
    explicit RegularFileStream(const char* path);
    RegularFileStream(const RegularFileStream&) = delete;
    RegularFileStream& operator=(const RegularFileStream&) = delete;

    bool IsOpen() const { return _buffer != nullptr; }
    const std::string& Cause() const { return _cause; }
    std::istream& Stream() { return _stream; }

private:
    std::string _cause;
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> _buffer;
    std::istream _stream{nullptr};
};

} // namespace Oru::DevireController::Vorduc
