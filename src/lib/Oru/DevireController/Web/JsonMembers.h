// The members of one hand-written JSON object, one per line with their texts escaped.
#pragma once

#include "Oru/DevireController/Web/JsonEscape.h"

#include <ostream>
#include <string_view>

namespace Oru::DevireController::Communication {

// Writes ",\n" before every member but the first. Made for each object, so
// that objects written at the same time on several threads share nothing.
class JsonMembers
{
public:
    explicit JsonMembers(std::ostream& os) : _os(os) {}

    // "\"key\": \"value\"", the value escaped.
    JsonMembers& Text(std::string_view key, std::string_view value)
    {
        Next() << '"' << key << "\": \"";
        WriteJsonEscaped(_os, value) << '"';
        return *this;
    }
    // "\"key\": value", the value as the stream writes it.
    template <class T>
    JsonMembers& Number(std::string_view key, const T& value)
    {
        Next() << '"' << key << "\": " << value;
        return *this;
    }

private:
    std::ostream& Next()
    {
        if (!_first)
            _os << ",\n";
        _first = false;
        return _os;
    }

    std::ostream& _os;
    bool _first = true;
};

} // namespace Oru::DevireController::Communication
