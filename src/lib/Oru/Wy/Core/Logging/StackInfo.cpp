// Stack capture with the platform's backtrace functions.
#include "Oru/Wy/Core/Logging/StackInfo.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace Oru::Wy::Core {

namespace {
struct FreeDeleter
{
    void operator()(char** p) const { std::free(p); }
};
} // namespace

std::vector<std::string> StackInfo::Current(int skip, void* address)
{
    void* frames[MaxFrames];
    const int count = backtrace(frames, MaxFrames);
    if (skip < 0)
        skip = 0;
    if (skip >= count)
        return {};
    if (address != nullptr)
        frames[skip] = address;

    std::unique_ptr<char*, FreeDeleter> symbols(backtrace_symbols(frames + skip, count - skip));
    std::vector<std::string> lines;
    if (!symbols)
        return lines;
    lines.reserve(static_cast<size_t>(count - skip));
    for (int i = 0; i < count - skip; ++i)
        lines.emplace_back(symbols.get()[i]);
    return lines;
}

} // namespace Oru::Wy::Core
