// The simple program's input flag and main loop: module threads raise the flag, the main loop writes after it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

namespace Oru::DevireController::Sample {

class SimpleModuleSetup;

// Some module thread has processed input since the main loop last wrote.
extern std::atomic<bool> hasInputEvent;

// Raises hasInputEvent and wakes the main loop.
// Threads: any.
void InputEvent();

// Waits up to `timeout` for hasInputEvent; lowers it and returns true when it was raised.
// Threads: main.
bool TakeInputEvent(std::chrono::milliseconds timeout);

// Until `stopped` answers true, checked at least every 50 ms: after each
// raised hasInputEvent the setup's WriteModified.
// Threads: main.
void RunMainLoop(SimpleModuleSetup& setup, const std::function<bool()>& stopped);

} // namespace Oru::DevireController::Sample
