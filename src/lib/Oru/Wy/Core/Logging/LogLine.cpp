// The per-thread stream of the log statements and the buffer it composes into.
#include "Oru/Wy/Core/Logging/LogLine.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <ios>
#include <streambuf>

namespace oru::logging {

// Composes into a string whose memory it keeps from one statement to the next.
// The put area spans the whole string; Text cuts it to what was written.
class LogComposer : public std::streambuf
{
public:
    LogComposer()
        : _stream(this), _flags(_stream.flags()), _precision(_stream.precision()), _fill(_stream.fill())
    {
    }

    // Empties the text and puts the stream back in its first state.
    void Start()
    {
        // A rare long message should not pin its memory to the thread.
        if (_text.capacity() > KeptCapacity)
            std::string().swap(_text);
        _text.resize(_text.capacity());
        setp(_text.data(), _text.data() + _text.size());
        _stream.clear();
        _stream.flags(_flags);
        _stream.precision(_precision);
        _stream.width(0);
        _stream.fill(_fill);
    }

    const std::string& Text()
    {
        _text.resize(static_cast<std::size_t>(pptr() - _text.data()));
        // Later insertions go through overflow, which grows the string from here.
        setp(_text.data() + _text.size(), _text.data() + _text.size());
        return _text;
    }

    std::ostream& Stream() { return _stream; }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const auto used = static_cast<std::size_t>(pptr() - _text.data());
        _text.resize(std::max<std::size_t>(2 * _text.capacity(), MinimumGrowth));
        setp(_text.data(), _text.data() + _text.size());
        Advance(used);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }

private:
    static constexpr std::size_t KeptCapacity = 16 * 1024;
    static constexpr std::size_t MinimumGrowth = 128;

    // pbump takes an int.
    void Advance(std::size_t count)
    {
        for (; count > INT_MAX; count -= INT_MAX)
            pbump(INT_MAX);
        pbump(static_cast<int>(count));
    }

    std::string _text;
    std::ostream _stream;
    // A new stream's state.
    const std::ios_base::fmtflags _flags;
    const std::streamsize _precision;
    const char _fill;
};

namespace {

// Plain flags stay readable through the thread's end, after ThreadComposer is destroyed.
thread_local bool threadComposerTaken = false;
thread_local bool threadComposerGone = false;

struct ThreadComposer
{
    ~ThreadComposer() { threadComposerGone = true; }
    LogComposer composer;
};

} // namespace

LogLine::LogLine()
{
    if (!threadComposerTaken && !threadComposerGone) {
        thread_local ThreadComposer threadComposer;
        threadComposerTaken = true;
        _composer = &threadComposer.composer;
    } else {
        _own = std::make_unique<LogComposer>();
        _composer = _own.get();
    }
    _composer->Start();
    _stream = &_composer->Stream();
}

LogLine::~LogLine()
{
    if (!_own)
        threadComposerTaken = false;
}

const std::string& LogLine::Text()
{
    return _composer->Text();
}

} // namespace oru::logging
