// The preloaded stand-in's clock for a program's long waits: with ORU_SIMULATED_SECOND_MS=<n>,
// a program's sleep (nanosleep) of one second or more lasts <n> milliseconds per second, so
// that a test of a wait of many seconds (a module that is to come back from its boot loader)
// runs it whole in a fraction of the time. Shorter sleeps, the polls and time-outs of the
// transfers, keep their length. Without the variable nothing changes.
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>

namespace {

using NanoSleep = int (*)(const timespec*, timespec*);

// Milliseconds per second of a long sleep; 0: not scaled.
long Scale()
{
    static const long scale = [] {
        const char* text = std::getenv("ORU_SIMULATED_SECOND_MS");
        const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
        return value > 0 && value < 1000 ? value : 0L;
    }();
    return scale;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int nanosleep(const timespec* request, timespec* remaining)
{
    static const auto next = reinterpret_cast<NanoSleep>(dlsym(RTLD_NEXT, "nanosleep"));
    const long scale = Scale();
    if (scale == 0 || request == nullptr || request->tv_sec < 1 || request->tv_nsec < 0 ||
        request->tv_nsec >= 1000000000L)
        return next(request, remaining);
    const int64_t nanoseconds =
        (static_cast<int64_t>(request->tv_sec) * 1000000000 + request->tv_nsec) / 1000 * scale;
    timespec scaled{};
    scaled.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
    scaled.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    // What remains of an interrupted sleep is of the scaled one.
    return next(&scaled, remaining);
}
