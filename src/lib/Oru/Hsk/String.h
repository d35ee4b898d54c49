// A string with bounds-checked access, prefix and suffix tests and regular-expression splitting.
#pragma once

#include "Oru/Hsk/List.h"

#include <string>

namespace Oru::Hsk {

class String
{
public:
    String() = default;
    String(std::string value) : _value(std::move(value)) {}
    String(const char* value) : _value(value) {}

    const std::string& Value() const { return _value; }
    int Size() const { return static_cast<int>(_value.size()); }

    // Throws HskException naming the index and the size when the index is outside the text.
    char operator[](int index) const;

    bool operator<(const String& other) const { return _value < other._value; }
    bool operator==(const String& other) const { return _value == other._value; }
    bool operator==(const std::string& other) const { return _value == other; }
    bool operator==(const char* other) const { return _value == other; }
    bool operator!=(const String& other) const { return !(*this == other); }

    bool Contains(const String& s) const;
    bool BeginsWith(const String& s) const;
    bool EndsWith(const String& s) const;

    // At most count characters from pos; a negative count or one past the end takes the rest.
    // A pos outside 0..Size() throws HskException with the standard out_of_range nested inside.
    String SubString(int pos, int count) const;

    void PopFront();
    void PopBack();

    String operator+(const String& other) const { return String(_value + other._value); }
    // Returns a copy of the result, not a reference.
    String operator+=(const String& other);

    // The pieces between the matches of separator read as an ECMAScript regular expression.
    // A string that yields a single piece gives an empty list. A separator that is not a
    // valid expression lets std::regex_error through.
    List<String> Split(const String& separator) const;

private:
    std::string _value;
};

} // namespace Oru::Hsk
