// The text of one log statement, composed in a stream that its thread keeps for the next one.
#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace oru::logging {

class LogComposer;

// Lends the calling thread's stream to one statement, in the state of a new
// std::ostringstream: empty, default flags, precision, width and fill. The
// stream keeps the global locale of the thread's first statement. A statement
// composed while another holds the stream (one logged from inside an inserted
// value's operator<<, or from the logger it goes to), or at thread exit after
// the thread's stream is gone, gets a stream of its own.
class LogLine
{
public:
    LogLine();
    ~LogLine();

    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    std::ostream& Stream() { return *_stream; }
    // The text composed so far; valid until the next insertion or the line's end.
    const std::string& Text();

private:
    LogComposer* _composer;
    // Set only when the thread's stream was not to be had.
    std::unique_ptr<LogComposer> _own;
    std::ostream* _stream;
};

} // namespace oru::logging
