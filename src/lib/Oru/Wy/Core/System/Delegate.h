// An ordered list of callbacks invoked as one.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Oru::Wy::Core {

template <typename Signature>
class Delegate;

// Not locked: the owner must not add callables while another thread invokes it.
template <typename R, typename... Args>
class Delegate<R(Args...)>
{
public:
    using Function = std::function<R(Args...)>;

    Delegate() = default;

    template <typename F>
    Delegate& operator+=(F&& callable)
    {
        Delegate single;
        single._functions.emplace_back(std::forward<F>(callable));
        *this = Combine(*this, single);
        return *this;
    }

    static Delegate Combine(const Delegate& first, const Delegate& second)
    {
        Delegate result;
        result._functions.reserve(first._functions.size() + second._functions.size());
        result._functions.insert(result._functions.end(), first._functions.begin(), first._functions.end());
        result._functions.insert(result._functions.end(), second._functions.begin(), second._functions.end());
        return result;
    }

    // Calls every callable in order of addition; results are discarded.
    void operator()(Args... args) const
    {
        for (const Function& function : _functions)
            function(args...);
    }

private:
    std::vector<Function> _functions;
};

} // namespace Oru::Wy::Core
