// Leaf exception types and the PRECONDITION / POSTCONDITION check macros.
#pragma once

#include "Oru/Wy/Core/BaseException.h"

#include <string>
#include <system_error>

namespace Oru::Wy::Core::Exception {

// One distinct base per leaf so that a handler can catch one family.
template <typename T>
class Base : public BaseException
{
public:
    using BaseException::BaseException;
};

// Programming and logic errors.
template <typename T>
class Logical : public Base<T>
{
public:
    using Base<T>::Base;
};

class PreCondition : public Logical<PreCondition>
{
public:
    using Logical<PreCondition>::Logical;
};

class PostCondition : public Logical<PostCondition>
{
public:
    using Logical<PostCondition>::Logical;
};

class OutOfRange : public Logical<OutOfRange>
{
public:
    using Logical<OutOfRange>::Logical;
};

class NotImplemented : public Logical<NotImplemented>
{
public:
    using Logical<NotImplemented>::Logical;
};

class NotSupported : public Logical<NotSupported>
{
public:
    using Logical<NotSupported>::Logical;
};

class File : public Base<File>
{
public:
    using Base<File>::Base;
};

class InvalidArgument : public Base<InvalidArgument>
{
public:
    using Base<InvalidArgument>::Base;
};

// A failed system call: the message is the given text, one blank and the code.
class System : public Base<System>
{
public:
    System(SourceInfo source, int code, const std::error_category& category, std::string message);

    int GetCode() const { return _code; }
    const std::error_category& GetCategory() const { return *_category; }
    const std::string& GetDescription() const { return _description; }

private:
    const std::error_category* _category;
    int _code;
    std::string _description;
};

} // namespace Oru::Wy::Core::Exception

// The expression text is stringised exactly as written; a message, when given,
// follows after one blank. A branch that must never run checks
// `false && "why"` so that the literal becomes part of the message.
#define ORU_CHECK_1(kind, expression)                                                              \
    do {                                                                                           \
        if (!(expression))                                                                         \
            throw ::Oru::Wy::Core::Exception::kind(ORU_SOURCE_INFO, #kind " " #expression);        \
    } while (false)

#define ORU_CHECK_2(kind, expression, message)                                                     \
    do {                                                                                           \
        if (!(expression))                                                                         \
            throw ::Oru::Wy::Core::Exception::kind(ORU_SOURCE_INFO, #kind " " #expression,         \
                                                   ::std::string(message));                        \
    } while (false)

#define ORU_CHECK_PICK(_1, _2, name, ...) name
#define PRECONDITION(...)                                                                          \
    ORU_CHECK_PICK(__VA_ARGS__, ORU_CHECK_2, ORU_CHECK_1, unused)(PreCondition, __VA_ARGS__)
#define POSTCONDITION(...)                                                                         \
    ORU_CHECK_PICK(__VA_ARGS__, ORU_CHECK_2, ORU_CHECK_1, unused)(PostCondition, __VA_ARGS__)
