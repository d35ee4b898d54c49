// Exception construction and nested-chain walking.
#include "Oru/Wy/Core/BaseException.h"

#include "Oru/Wy/Core/Logging/StackInfo.h"
#include "Oru/Wy/Core/TypeInfo.h"

namespace Oru::Wy::Core {

// Builds exceptions that carry a message, throw site and backtrace, and walks the chains that
// std::nested_exception forms. The public walkers step inward through NestedAs, which rethrows the
// nested exception and catches it by the wanted type. Inner therefore follows any std::exception,
// while InnerBase stops at the first member that is no BaseException.
BaseException::BaseException(SourceInfo source, std::string message)
    : _message(std::move(message)), _source(source), _stack(StackInfo::Current(1, nullptr))
{
}

// PRECONDITION(p != nullptr, "No exception to log") arrives here in two parts and reads
// "PreCondition p != nullptr No exception to log".
BaseException::BaseException(SourceInfo source, std::string first, std::string second)
    : _message(std::move(first) + " " + second), _source(source), _stack(StackInfo::Current(1, nullptr))
{
}

BaseException::~BaseException() = default;

const char* BaseException::what() const noexcept
{
    return _message.c_str();
}

std::vector<const std::exception*> BaseException::AllInner() const
{
    std::vector<const std::exception*> result;
    for (const std::exception* inner = Inner(this); inner != nullptr; inner = Inner(inner))
        result.push_back(inner);
    return result;
}

namespace {

// Rethrows the exception nested in e (if any) and returns the address of what a
// handler of type Caught receives; a walk never disturbs the exception in flight.
template <typename Caught>
const Caught* NestedAs(const std::exception* e)
{
    if (e == nullptr)
        return nullptr;
    const auto* nested = dynamic_cast<const std::nested_exception*>(e);
    // nested_ptr is null when the outer exception was built while no other was being handled;
    // rethrowing a null pointer is undefined.
    if (nested == nullptr || nested->nested_ptr() == nullptr)
        return nullptr;
    try {
        std::rethrow_exception(nested->nested_ptr());
    } catch (const Caught& caught) {
        // The address stays usable after the handler ends because e's nested_ptr still owns the
        // exception.
        return &caught;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

const std::exception* BaseException::Inner(const std::exception* e)
{
    return NestedAs<std::exception>(e);
}

const std::exception* BaseException::MostInner(const std::exception* e)
{
    const std::exception* last = e;
    for (const std::exception* inner = Inner(e); inner != nullptr; inner = Inner(inner))
        last = inner;
    return last;
}

const BaseException* BaseException::InnerBase(const BaseException* e)
{
    return NestedAs<BaseException>(e);
}

const BaseException* BaseException::MostInnerBase(const BaseException* e)
{
    // Starting from e means an exception with nothing nested is its own innermost one, and null
    // gives null.
    const BaseException* last = e;
    for (const BaseException* inner = InnerBase(e); inner != nullptr; inner = InnerBase(inner))
        last = inner;
    return last;
}

std::string BaseException::Demangle(const char* name)
{
    return TypeInfo::Demangle(name);
}

} // namespace Oru::Wy::Core
