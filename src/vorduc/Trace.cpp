// Trace switches and tracer detection.
#include "vorduc/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Defines the two switches, both off at start, and detects a tracer by searching the status text
// for its field.
std::atomic<bool> verbose{false};
std::atomic<bool> debug{false};

bool IsDebuggerPresent(const char* statusPath)
{
    FILE* file = std::fopen(statusPath, "r");
    if (file == nullptr)
        return false;
    char text[1025];
    const std::size_t count = std::fread(text, 1, 1024, file);
    std::fclose(file);
    // The buffer is one byte larger than the most fread can deliver, so the terminator that strstr
    // needs fits.
    text[count] = '\0';
    const char* field = std::strstr(text, "TracerPid:");
    if (field == nullptr)
        return false;
    return std::strtol(field + std::strlen("TracerPid:"), nullptr, 10) != 0;
}
