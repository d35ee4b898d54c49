// An ordered list of callbacks invoked as one.
#pragma once

#include "Oru/Wy/Core/System/Mutex.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Oru::Wy::Core {

template <typename Signature>
class Delegate;

// Adding and invoking may happen on different threads: an invocation calls
// the list as it was when it began, and a callable added meanwhile is called
// from the next invocation on. The lock is never held while a callable runs.
template <typename R, typename... Args>
class Delegate<R(Args...)>
{
public:
    using Function = std::function<R(Args...)>;

    Delegate() = default;
    Delegate(const Delegate& other) : _functions(other.Functions()) {}
    Delegate& operator=(const Delegate& other)
    {
        Replace(other.Functions());
        return *this;
    }

    template <typename F>
    Delegate& operator+=(F&& callable)
    {
        Function function(std::forward<F>(callable));
        std::shared_ptr<const FunctionList> previous;
        MutexLock lock(_mutex);
        auto functions = _functions ? std::make_shared<FunctionList>(*_functions) : std::make_shared<FunctionList>();
        functions->push_back(std::move(function));
        previous = std::exchange(_functions, std::move(functions));
        return *this;
    }

    static Delegate Combine(const Delegate& first, const Delegate& second)
    {
        const auto a = first.Functions();
        const auto b = second.Functions();
        auto functions = std::make_shared<FunctionList>();
        functions->reserve((a ? a->size() : 0) + (b ? b->size() : 0));
        if (a)
            functions->insert(functions->end(), a->begin(), a->end());
        if (b)
            functions->insert(functions->end(), b->begin(), b->end());
        Delegate result;
        result.Replace(std::move(functions));
        return result;
    }

    // Calls every callable in order of addition; results are discarded.
    void operator()(Args... args) const
    {
        if (const auto functions = Functions()) {
            for (const Function& function : *functions)
                function(args...);
        }
    }

private:
    using FunctionList = std::vector<Function>;

    std::shared_ptr<const FunctionList> Functions() const ORU_EXCLUDES(_mutex)
    {
        MutexLock lock(_mutex);
        return _functions;
    }

    void Replace(std::shared_ptr<const FunctionList> functions) ORU_EXCLUDES(_mutex)
    {
        std::shared_ptr<const FunctionList> previous;
        MutexLock lock(_mutex);
        previous = std::exchange(_functions, std::move(functions));
    }

    // Guards the _functions pointer, which adding threads replace while invoking
    // threads copy it; the lists it points to never change.
    mutable Mutex _mutex;
    std::shared_ptr<const FunctionList> _functions ORU_GUARDED_BY(_mutex);
};

} // namespace Oru::Wy::Core
