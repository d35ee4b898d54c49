// One small value file, such as a sysfs attribute: opened, read or written and closed again on every call.
#pragma once

#include <string>
#include <utility>

namespace Oru::DevireController::Tessolan {

// No operation throws for a file error: it shows only in the result.
// Threads: any; calls open the file independently.
class InputOutput
{
public:
    explicit InputOutput(std::string path) : _path(std::move(path)) {}

    // Truncates the file and writes the text unformatted, no line end added.
    bool Write(const std::string& text) const;
    bool Write(char character) const;
    // A decimal number at the start of the file; 0 when there is none.
    int ReadInt() const;
    unsigned int ReadUInt() const;
    // True when ReadUInt gives 0 (an active-low line at rest, or no file).
    bool ReadBool() const;
    // At most the first 256 bytes, unchanged; empty when the file cannot be read.
    std::string Read() const;

    const std::string& GetPath() const { return _path; }

private:
    const std::string _path;
};

} // namespace Oru::DevireController::Tessolan
