// The simple program's input flag, its wake-up and the main loop.
#include "Simple/MainLoop.h"

#include "Simple/SimpleModuleSetup.h"

#include "Oru/Wy/Core/System/Mutex.h"

#include <condition_variable>

namespace Oru::DevireController::Sample {

std::atomic<bool> hasInputEvent{false};

namespace {

// Taken around raising the flag, so that a wait that has just tested it
// cannot miss the notification. A leaf.
Oru::Wy::Core::Mutex wakeMutex;
std::condition_variable wake;

} // namespace

void InputEvent()
{
    {
        Oru::Wy::Core::MutexLock lock(wakeMutex);
        hasInputEvent.store(true);
    }
    wake.notify_one();
}

bool TakeInputEvent(std::chrono::milliseconds timeout)
{
    Oru::Wy::Core::MutexLock lock(wakeMutex);
    lock.WaitUntil(wake, std::chrono::steady_clock::now() + timeout, [] { return hasInputEvent.load(); });
    return hasInputEvent.exchange(false);
}

void RunMainLoop(SimpleModuleSetup& setup, const std::function<bool()>& stopped)
{
    while (!stopped()) {
        // Lowered before the write: input processed during it leads to another.
        if (TakeInputEvent(std::chrono::milliseconds(50)))
            setup.WriteModified();
    }
}

} // namespace Oru::DevireController::Sample
