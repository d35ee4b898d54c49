// A timer over Qt's QTimer.
#pragma once

#include "Oru/Wy/Core/Threading/ITimer.h"

#include <memory>

class QTimer;

namespace Oru::Wy::Core {

// Fires on the thread that constructs it, which must run a Qt event loop.
class Timer : public ITimer
{
    Q_OBJECT

public:
    explicit Timer(bool singleShot);
    ~Timer() override;

    void Start(int milliseconds) override;
    void Stop() override;
    bool IsActive() override;

private:
    // Also a Qt child of this timer; the pointer releases it first, which
    // takes it off the child list before QObject's destructor walks that list.
    std::shared_ptr<QTimer> _timer;
};

} // namespace Oru::Wy::Core
