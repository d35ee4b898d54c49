// The stress runs' settings from the environment: ORU_STRESS_CYCLES and ORU_STRESS_STALL_SECONDS.
#pragma once

#include <cstdlib>

namespace Oru::Testing {

// A positive whole number from the environment variable `name`, else `fallback`;
// the slower sanitizer builds lengthen or shorten the runs this way.
inline int StressSetting(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

} // namespace Oru::Testing
