// Records each write a standard stream gets as a piece of its own, to show whether a line leaves in one call.
#pragma once

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace Oru::Testing {

// Takes the stream's place for its lifetime. Any thread may write meanwhile;
// a line written in several calls shows as several pieces, which another
// thread's line could come between.
class StreamWrites : public std::streambuf
{
public:
    explicit StreamWrites(std::ostream& stream) : _stream(stream), _previous(stream.rdbuf(this)) {}
    ~StreamWrites() override { _stream.rdbuf(_previous); }
    StreamWrites(const StreamWrites&) = delete;
    StreamWrites& operator=(const StreamWrites&) = delete;

    std::vector<std::string> Pieces() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _pieces;
    }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _pieces.emplace_back(text, static_cast<std::size_t>(count));
        return count;
    }

    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        std::lock_guard<std::mutex> lock(_mutex);
        _pieces.emplace_back(1, traits_type::to_char_type(c));
        return c;
    }

private:
    std::ostream& _stream;
    std::streambuf* const _previous;
    mutable std::mutex _mutex;
    std::vector<std::string> _pieces;
};

} // namespace Oru::Testing
