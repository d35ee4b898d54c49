// Backtraces of the calling thread, as the platform's symbol lines.
#pragma once

#include <string>
#include <vector>

namespace Oru::Wy::Core {

class StackInfo
{
public:
    // At most this many frames are captured.
    static constexpr int MaxFrames = 30;

    // Frames from `skip` on, innermost first; frame 0 is Current itself. A
    // non-null `address` replaces the first returned frame.
    static std::vector<std::string> Current(int skip, void* address);
};

} // namespace Oru::Wy::Core
