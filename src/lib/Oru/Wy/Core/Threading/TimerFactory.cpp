// The factory of Qt timers.
#include "Oru/Wy/Core/Threading/TimerFactory.h"

#include "Oru/Wy/Core/Threading/Timer.h"

namespace Oru::Wy::Core {

std::shared_ptr<ITimer> TimerFactory::Create(bool singleShot)
{
    return std::make_shared<Timer>(singleShot);
}

} // namespace Oru::Wy::Core
