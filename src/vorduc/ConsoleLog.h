// The console line buffer and its one instance, the global `logger`.
#pragma once

#include <cstdint>
#include <string>

namespace Oru::DevireController::Vorduc {

class ConsoleLog
{
public:
    // The line holds as many blanks as the console is wide.
    void SetWidth(std::size_t width) { _line.assign(width, ' '); }
    const std::string& GetLine() const { return _line; }

private:
    int32_t _position = 0;
    std::string _line = std::string(120, ' ');
    int32_t _length = 0;
    const char* _text = "";
};

} // namespace Oru::DevireController::Vorduc

extern Oru::DevireController::Vorduc::ConsoleLog logger;
