// Root of the system's exceptions: message, throw site and backtrace.
#pragma once

#include "Oru/Wy/Core/SourceInfo.h"

#include <exception>
#include <string>
#include <vector>

namespace Oru::Wy::Core {

class BaseException : public std::exception
{
public:
    BaseException(SourceInfo source, std::string message);
    BaseException(SourceInfo source, std::string first, std::string second);
    ~BaseException() override;

    const char* what() const noexcept override;

    const char* GetFunction() const { return _source.function; }
    const char* GetFile() const { return _source.file; }
    uint32_t GetLine() const { return _source.line; }
    const std::vector<std::string>& GetStack() const { return _stack; }

    // Every nested exception, from the directly nested one to the innermost.
    std::vector<const std::exception*> AllInner() const;

    // The chain walkers never throw; the pointers live as long as the outer exception.
    static const std::exception* Inner(const std::exception* e);
    static const std::exception* MostInner(const std::exception* e);
    static const BaseException* InnerBase(const BaseException* e);
    static const BaseException* MostInnerBase(const BaseException* e);
    static std::string Demangle(const char* name);

private:
    std::string _message;
    SourceInfo _source;
    std::vector<std::string> _stack;
};

} // namespace Oru::Wy::Core
