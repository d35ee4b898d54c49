// The serialisation framework's exceptions: input that is not JSON, a value a converter refused.
#pragma once

#include <exception>
#include <string>

namespace Oru::Common::Serialization {

class Exception : public std::exception
{
public:
    explicit Exception(const char* message) : _message(message) {}

    const char* what() const noexcept override { return _message.c_str(); }

private:
    std::string _message;
};

// The input text is not JSON.
class InvalidFormatException : public Exception
{
public:
    using Exception::Exception;
};

// A converter refused a value.
class InvalidConversionException : public Exception
{
public:
    using Exception::Exception;
};

} // namespace Oru::Common::Serialization
