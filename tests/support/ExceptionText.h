// The message that a test's action throws, for exact error-text checks.
#pragma once

#include <string>

namespace Oru::Testing {

// The message of the exception of type E that `f` throws, or `missing` when it throws none.
template <typename E, typename F>
std::string WhatOf(F&& f, const std::string& missing)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return missing;
}

} // namespace Oru::Testing
