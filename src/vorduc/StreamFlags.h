// A guard that switches an output stream's number format for its lifetime.
#pragma once

#include <ios>
#include <ostream>

namespace Oru::DevireController::Vorduc {

// Sets the base and upper-case flags to `Flags`, the width and the fill; on
// destruction puts back width and fill and adds the saved flags back (the
// upper-case flag therefore stays set).
template <std::ios_base::fmtflags Flags, int Width, char Fill>
class StreamFlags
{
public:
    explicit StreamFlags(std::ostream& stream)
        : _stream(stream), _width(stream.width()), _flags(stream.flags()), _fill(stream.fill())
    {
        _stream.setf(Flags, std::ios_base::basefield | std::ios_base::uppercase);
        _stream.width(Width);
        _stream.fill(Fill);
    }
    ~StreamFlags()
    {
        _stream.width(_width);
        _stream.fill(_fill);
        _stream.setf(_flags);
    }
    StreamFlags(const StreamFlags&) = delete;
    StreamFlags& operator=(const StreamFlags&) = delete;

private:
    std::ostream& _stream;
    std::streamsize _width;
    std::ios_base::fmtflags _flags;
    char _fill;
};

using HexFlags = StreamFlags<std::ios_base::hex | std::ios_base::uppercase, 2, '0'>;

} // namespace Oru::DevireController::Vorduc
