// The sleeps of the command thread, which a stop of the command manager ends at once.
#pragma once

#include "Oru/Wy/Core/System/Mutex.h"

#include <chrono>
#include <condition_variable>

namespace Oru::DevireController {

class CommandPause
{
public:
    // Sleeps for `duration`; returns at once for 0 or less. False when a
    // stop ended the sleep early or came before it.
    // Threads: command.
    bool Sleep(std::chrono::milliseconds duration) ORU_EXCLUDES(_mutex);
    // Ends the sleep in progress and every later one.
    // Threads: any.
    void Stop() ORU_EXCLUDES(_mutex);

private:
    // Guards _stopped, which the owner's thread sets while the command thread sleeps.
    Oru::Wy::Core::Mutex _mutex;
    std::condition_variable _condition;
    bool _stopped ORU_GUARDED_BY(_mutex) = false;
};

} // namespace Oru::DevireController
