// Letter-case-blind comparison of the ASCII names that users type (levels, types, colours).
#pragma once

#include <cstddef>
#include <string_view>

namespace Oru::Wy::Core {

// Only ASCII letters fold, whatever the locale.
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace Oru::Wy::Core
