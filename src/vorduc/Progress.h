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

// The number in decimal and the progress end, without the stream's number formatting.
inline void WriteProgress(std::ostream& os, unsigned value, bool flush)
{
    char text[16];
    char* end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end++ = ProgressEnd();
    os.write(text, end - text);
    if (flush)
        os.flush();
}

} // namespace Oru::DevireController::Vorduc
