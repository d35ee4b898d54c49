// Progress lines of the flash operations: a number, then a carriage return (a line feed under a tracer).
#pragma once

#include "vorduc/Trace.h"

#include <charconv>
#include <ostream>

namespace Oru::DevireController::Vorduc {

// Asked once: the status file is not read for every block.
inline char ProgressEnd()
{
    static const char end = IsDebuggerPresent() ? '\n' : '\r';
    return end;
}

// The number in decimal and the progress end, straight into the stream's buffer: a line per
// block must not cost more than the block's transfer.
inline void WriteProgress(std::ostream& os, unsigned value, bool flush)
{
    char text[16];
    char* end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end++ = ProgressEnd();
    std::streambuf* buffer = os.rdbuf();
    if (buffer == nullptr)
        return;
    buffer->sputn(text, end - text);
    if (flush)
        buffer->pubsync();
}

} // namespace Oru::DevireController::Vorduc
