// Code point decoding over utf8-cpp that keeps refusing the two non-characters.
#pragma once

#include <utf8.h>

#include <cstdint>

namespace Oru::Wy::Core {

// The code point at `it`, which moves past it. utf8-cpp 3 accepts U+FFFE and U+FFFF,
// which its earlier versions refused; they stay refused here with utf8::invalid_code_point.
// Every other fault throws utf8-cpp's own exception.
template <typename Iterator>
uint32_t NextCodePoint(Iterator& it, Iterator end)
{
    const uint32_t codePoint = utf8::next(it, end);
    if (codePoint == 0xFFFE || codePoint == 0xFFFF)
        throw utf8::invalid_code_point(codePoint);
    return codePoint;
}

} // namespace Oru::Wy::Core
