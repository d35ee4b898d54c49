// A read-only run of bytes that serialised text travels in.
#pragma once

namespace Oru::Common::Serialization {

class Buffer
{
public:
    virtual ~Buffer() = default;

    // The first byte.
    virtual const char* Pointer() const = 0;
    // The number of bytes.
    virtual unsigned int Size() const = 0;
};

} // namespace Oru::Common::Serialization
