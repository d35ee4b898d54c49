// Stack capture with the platform's backtrace functions, and stack printing.
#include "Oru/Wy/Core/Logging/StackInfo.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/StreamFlagsGuard.h"

#include <execinfo.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace Oru::Wy::Core {

namespace {
// backtrace_symbols returns the pointer array and its strings as one malloc block, so a single
// free releases everything and the strings must not be freed one by one.
struct FreeDeleter
{
    void operator()(char** p) const { std::free(p); }
};

constexpr auto Error = oru::logging::ILogger::Error;

// Lower-case hexadecimal digits written without touching the stream's format.
void WriteHex(std::ostream& os, uint64_t value)
{
    // 16 digits hold the largest 64-bit value, so to_chars cannot run out of room; it writes no
    // terminator, so the length comes from the returned end pointer.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
    os.write(digits, result.ptr - digits);
}
} // namespace

StackInfo::Stack StackInfo::Current(int skip, void* address)
{
    void* frames[MaxFrames];
    const int count = backtrace(frames, MaxFrames);
    if (skip < 0)
        skip = 0;
    // Also covers an empty capture, and keeps frames + skip inside the captured part below.
    if (skip >= count)
        return {};
    if (address != nullptr)
        frames[skip] = address;

    std::unique_ptr<char*, FreeDeleter> symbols(backtrace_symbols(frames + skip, count - skip));
    Stack lines;
    // With no memory for the symbol texts the result is an empty stack, not an error.
    if (!symbols)
        return lines;
    lines.reserve(static_cast<size_t>(count - skip));
    for (int i = 0; i < count - skip; ++i)
        lines.emplace_back(symbols.get()[i]);
    return lines;
}

std::vector<Symbol> StackInfo::Symbols(const Stack& lines, int skip)
{
    std::vector<Symbol> symbols;
    if (skip < 0)
        skip = 0;
    // Must come before the subtraction below, which would wrap around for a skip beyond the end.
    if (static_cast<size_t>(skip) >= lines.size())
        return symbols;
    symbols.reserve(lines.size() - static_cast<size_t>(skip));
    for (size_t i = static_cast<size_t>(skip); i < lines.size(); ++i) {
        symbols.emplace_back();
        symbols.back().Fill(lines[i]);
    }
    return symbols;
}

StackInfo::Stack StackInfo::Get(std::string_view text)
{
    Stack lines;
    size_t start = 0;
    // "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a", because start then equals the size and
    // the loop ends.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// For "A::B(int)" both "B" and "A::B" match. A match on the last line returns lines.size(), so
// check the result before using it as an index.
int StackInfo::Callee(std::string_view name, const Stack& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        Symbol symbol;
        symbol.Fill(lines[i]);
        if (symbol.GetFunction() == name || symbol.GetName() == name)
            return static_cast<int>(i) + 1;
    }
    return -1;
}

Symbol StackInfo::Callee(const char* name)
{
    if (name == nullptr)
        return {};
    const Stack lines = Current(1, nullptr);
    const int index = Callee(name, lines);
    // Rejects both -1 and a match on the outermost frame, which has no caller line.
    if (index < 1 || static_cast<size_t>(index) >= lines.size())
        return {};
    Symbol symbol;
    // The symbol's views must point into this shared copy, since the local lines are destroyed on
    // return.
    symbol._line = std::make_shared<const std::string>(lines[static_cast<size_t>(index)]);
    symbol.Fill(*symbol._line);
    return symbol;
}

void StackInfo::Log(std::ostream& os, const Symbol& s, std::string_view separator, int indent)
{
    // A width left on the stream must not pad the first field.
    StreamFlagsGuard guard(os, std::ios_base::dec, 0, ' ');
    for (int i = 0; i < indent; ++i)
        os.put(' ');
    os << "0x";
    WriteHex(os, s.GetAddress());
    os << ' ' << s.GetFile() << ' ' << s.GetSignature();
    if (s.GetOffset() != 0) {
        os << " +0x";
        // The cast keeps a negative offset at eight digits: -1 prints as ffffffff, not sixteen
        // digits.
        WriteHex(os, static_cast<uint32_t>(s.GetOffset()));
    }
    os << separator;
}

void StackInfo::Log(std::ostream& os, const std::vector<Symbol>& symbols, std::string_view separator, bool indent)
{
    StreamFlagsGuard guard(os, std::ios_base::dec, 0, ' ');
    for (const Symbol& symbol : symbols)
        Log(os, symbol, separator, indent ? 1 : 0);
}

void StackInfo::Log(ILogger* logger, const std::vector<Symbol>& symbols, bool indent)
{
    PRECONDITION(logger != nullptr);
    ORU_LOG_ERROR(logger, "Stack trace:");
    int blanks = 0;
    for (const Symbol& symbol : symbols) {
        // Skips the formatting work when the logger would drop Error records.
        if (static_cast<int>(logger->GetLevel()) <= static_cast<int>(Error)) {
            std::ostringstream text;
            Log(text, symbol, std::string_view(), blanks);
            logger->Log(Error, text.str(), nullptr, 0);
        }
        if (indent)
            blanks += 2;
    }
}

// Any nonzero indent gives one blank per frame; its size is not used.
void StackInfo::Log(std::ostream& os, const Stack& lines, int skip, std::string_view separator, int indent)
{
    Log(os, Symbols(lines, skip), separator, indent != 0);
}

void StackInfo::Log(ILogger* logger, const Stack& lines, int skip)
{
    Log(logger, Symbols(lines, skip), true);
}

void StackInfo::Log(std::ostream& os, int skip, std::string_view separator, int indent)
{
    // Current has already applied skip, so 0 is passed on to avoid dropping frames twice.
    Log(os, Current(skip, nullptr), 0, separator, indent);
}

// SignalInfo::Log passes 3: without inlining, that drops Current, this method and SignalInfo::Log
// itself.
void StackInfo::Log(ILogger* logger, int skip, bool indent)
{
    // The temporary stack lives until the end of this full expression, so the symbols' views into
    // its lines stay valid while they are logged.
    Log(logger, Symbols(Current(skip, nullptr), 0), indent);
}

} // namespace Oru::Wy::Core
