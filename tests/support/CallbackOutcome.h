// The outcome of one asynchronous operation that reports through a std::function<void(bool)>.
#pragma once

#include <functional>
#include <optional>

namespace Oru::Testing {

// Empty until the callback came; `calls` counts how often it came.
struct Outcome
{
    std::function<void(bool)> Callback()
    {
        return [this](bool passed) {
            result = passed;
            ++calls;
        };
    }

    std::optional<bool> result;
    int calls = 0;
};

} // namespace Oru::Testing
