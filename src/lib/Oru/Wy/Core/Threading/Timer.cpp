// A timer over Qt's QTimer.
#include "Oru/Wy/Core/Threading/Timer.h"

#include <QTimer>

namespace Oru::Wy::Core {

// Relays each QTimer timeout as the elapsed signal; Start on a running timer restarts it with the
// new interval, and Stop ends further timeouts.
Timer::Timer(bool singleShot) : _timer(std::make_shared<QTimer>(this))
{
    _timer->setSingleShot(singleShot);
    connect(_timer.get(), &QTimer::timeout, this, &ITimer::elapsed);
}

Timer::~Timer() = default;

void Timer::Start(int milliseconds)
{
    _timer->start(milliseconds);
}

void Timer::Stop()
{
    _timer->stop();
}

bool Timer::IsActive()
{
    return _timer->isActive();
}

} // namespace Oru::Wy::Core
