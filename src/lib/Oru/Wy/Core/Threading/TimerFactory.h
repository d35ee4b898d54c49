// The factory of Qt timers.
#pragma once

#include "Oru/Wy/Core/Threading/ITimerFactory.h"

namespace Oru::Wy::Core {

class TimerFactory : public ITimerFactory
{
public:
    // A new Timer on the calling thread.
    std::shared_ptr<ITimer> Create(bool singleShot) override;
};

} // namespace Oru::Wy::Core
