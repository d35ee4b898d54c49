// Bounds-checked access, searching and splitting of Oru::Hsk::String.
#include "Oru/Hsk/String.h"

#include "Oru/Hsk/HskException.h"

#include <exception>
#include <stdexcept>

// GCC 12 reports a false -Wmaybe-uninitialized inside <regex>'s own std::function members
// when optimising with the sanitizers on; the code it points at is the library's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace Oru::Hsk {

char String::operator[](int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= _value.size())
        throw HskException(ORU_SOURCE_INFO, "Index out of range " + std::to_string(index) + " " +
                                                std::to_string(_value.size()));
    return _value[static_cast<size_t>(index)];
}

bool String::Contains(const String& s) const
{
    return _value.find(s._value) != std::string::npos;
}

bool String::BeginsWith(const String& s) const
{
    return _value.size() >= s._value.size() && _value.compare(0, s._value.size(), s._value) == 0;
}

bool String::EndsWith(const String& s) const
{
    return _value.size() >= s._value.size() &&
           _value.compare(_value.size() - s._value.size(), s._value.size(), s._value) == 0;
}

String String::SubString(int pos, int count) const
{
    try {
        // A negative pos becomes a huge unsigned position, which substr refuses like any other.
        return String(_value.substr(static_cast<size_t>(pos),
                                    count < 0 ? std::string::npos : static_cast<size_t>(count)));
    } catch (const std::out_of_range&) {
        std::throw_with_nested(HskException(ORU_SOURCE_INFO, "Index out of range SubString(" + std::to_string(pos) +
                                                                 "," + std::to_string(count) + ")"));
    }
}

void String::PopFront()
{
    if (!_value.empty())
        _value.erase(0, 1);
}

void String::PopBack()
{
    if (!_value.empty())
        _value.pop_back();
}

String String::operator+=(const String& other)
{
    _value += other._value;
    return *this;
}

List<String> String::Split(const String& separator) const
{
    const std::regex expression(separator._value, std::regex::ECMAScript);
    List<String> pieces;
    size_t pieceStart = 0;
    for (auto match = std::sregex_iterator(_value.begin(), _value.end(), expression); match != std::sregex_iterator();
         ++match) {
        const size_t matchStart = static_cast<size_t>(match->position(0));
        pieces.push_back(String(_value.substr(pieceStart, matchStart - pieceStart)));
        pieceStart = matchStart + static_cast<size_t>(match->length(0));
    }
    // The text after the last match counts only when there is some; without any match the
    // whole string (even an empty one) is the only piece.
    if (pieces.empty() || pieceStart < _value.size())
        pieces.push_back(String(_value.substr(pieceStart)));
    if (pieces.size() == 1)
        pieces.clear();
    return pieces;
}

} // namespace Oru::Hsk
