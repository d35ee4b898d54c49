// A byte buffer over its own copy of a string.
#pragma once

#include "Oru/Common/Serialization/Buffer.h"

#include <string>

namespace Oru::Common::Serialization {

class StringBuffer : public Buffer
{
public:
    explicit StringBuffer(const std::string& text) : _text(text) {}

    const char* Pointer() const override { return _text.data(); }
    unsigned int Size() const override { return static_cast<unsigned int>(_text.size()); }

private:
    std::string _text;
};

} // namespace Oru::Common::Serialization
