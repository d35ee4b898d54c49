// An asynchronous operation stand-in that the test ends.
#pragma once

#include "Oru/Wy/Core/Threading/IAsync.h"

#include <functional>
#include <string>
#include <utility>

namespace Oru::Testing {

class FakeAsync : public Oru::Wy::Core::IAsync
{
public:
    FakeAsync() = default;
    explicit FakeAsync(std::function<void()> onDestroyed) : _onDestroyed(std::move(onDestroyed)) {}
    ~FakeAsync() override
    {
        if (_onDestroyed)
            _onDestroyed();
    }

    // Announces the end as an operation does. Nothing is touched after the
    // signal, since a receiver may release the last reference.
    void End() { emit Event.Emitted(this, true); }

private:
    std::function<void()> _onDestroyed;
};

} // namespace Oru::Testing
