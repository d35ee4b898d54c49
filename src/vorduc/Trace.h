// The process-wide trace switches and the choice of the progress lines' end.
#pragma once

#include <atomic>

// Atomic: reader tasks read them while the main thread sets them.
// Packet traces, timing and progress lines; set by the command line.
extern std::atomic<bool> verbose;
// Further traces and retry messages; set by the command line.
extern std::atomic<bool> debug;

// True when a tracer is attached: "TracerPid:" in the first 1024 bytes of the
// status file is followed by a number other than 0. False when the file cannot be read.
bool IsDebuggerPresent(const char* statusPath = "/proc/self/status");
