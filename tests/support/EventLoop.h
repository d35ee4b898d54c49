// Runs the calling thread's Qt event loop in tests, bounded by a steady-clock deadline.
#pragma once

#include "Oru/Wy/Core/System/Deadline.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace Oru::Testing {

// Runs the event loop until `done` holds (true) or `limit` has passed (false).
inline bool RunEventLoopUntil(const std::function<bool()>& done,
                              std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    // Wakes the loop now and then, so that `done` is looked at without spinning.
    QTimer tick;
    tick.start(5);
    const auto deadline = Oru::Wy::Core::DeadlineAfter(limit);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for `duration`, delivering whatever falls due meanwhile.
inline void RunEventLoopFor(std::chrono::milliseconds duration)
{
    RunEventLoopUntil([] { return false; }, duration);
}

} // namespace Oru::Testing
