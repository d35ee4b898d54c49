// Switches a stream's number format for a scope and puts the caller's back.
#pragma once

#include <ios>
#include <ostream>

namespace Oru::Wy::Core {

class StreamFlagsGuard
{
public:
    // Replaces the base, alignment, upper-case and bool-alpha flags by `flags`;
    // every other flag stays.
    StreamFlagsGuard(std::ostream& stream, std::ios_base::fmtflags flags, std::streamsize width, char fill)
        : _stream(stream), _flags(stream.flags()), _width(stream.width()), _fill(stream.fill())
    {
        constexpr std::ios_base::fmtflags replaced = std::ios_base::basefield | std::ios_base::adjustfield |
                                                     std::ios_base::uppercase | std::ios_base::boolalpha;
        _stream.width(width);
        _stream.flags((_flags & ~replaced) | (flags & replaced));
        _stream.fill(fill);
    }
    ~StreamFlagsGuard() { Restore(); }

    StreamFlagsGuard(const StreamFlagsGuard&) = delete;
    StreamFlagsGuard& operator=(const StreamFlagsGuard&) = delete;

    void Restore();

private:
    std::ostream& _stream;
    std::ios_base::fmtflags _flags;
    std::streamsize _width;
    char _fill;
};

} // namespace Oru::Wy::Core
