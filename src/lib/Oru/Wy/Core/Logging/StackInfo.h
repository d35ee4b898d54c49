// Backtraces of the calling thread as the platform's symbol lines: capture,
// splitting, parsing and printing to streams and loggers.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/Symbol.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Oru::Wy::Core {

// No shared state; every operation may run on many threads at once.
class StackInfo
{
public:
    // One line per frame, innermost first.
    using Stack = std::vector<std::string>;

    // At most this many frames are captured.
    static constexpr int MaxFrames = 30;

    // Frames from `skip` on, innermost first; frame 0 is Current itself, which is
    // never inlined so that the count holds for callers in this library too. A
    // non-null `address` replaces the first returned frame.
    [[gnu::noinline]] static Stack Current(int skip, void* address);

    // One symbol per line from `skip` on, each viewing its line in `lines`.
    static std::vector<Symbol> Symbols(const Stack& lines, int skip);
    // `text` split at each line end; a final line end adds no empty line.
    static Stack Get(std::string_view text);
    // 1 plus the index of the first line whose function or name is `name`
    // (the index of its caller's frame); -1 when no line matches.
    static int Callee(std::string_view name, const Stack& lines);
    // The frame that called the function `name` in the current stack, holding
    // its own copy of the line; a default symbol when there is none.
    static Symbol Callee(const char* name);

    // One frame: blanks, 0x and the address, the file, the signature and, when
    // not 0, " +0x" and the offset; then `separator`.
    static void Log(std::ostream& os, const Symbol& s, std::string_view separator, int indent);
    // Every frame, each after one blank when `indent`; the stream's format is put back.
    static void Log(std::ostream& os, const std::vector<Symbol>& symbols, std::string_view separator, bool indent);
    // "Stack trace:" and one record per frame, all at Error; the frames' indentation
    // grows by two blanks per frame when `indent`. `logger` must not be null.
    static void Log(ILogger* logger, const std::vector<Symbol>& symbols, bool indent);
    static void Log(std::ostream& os, const Stack& lines, int skip, std::string_view separator, int indent);
    static void Log(ILogger* logger, const Stack& lines, int skip);
    // The current stack from frame `skip` of the capture on.
    static void Log(std::ostream& os, int skip, std::string_view separator, int indent);
    static void Log(ILogger* logger, int skip, bool indent);
};

} // namespace Oru::Wy::Core
