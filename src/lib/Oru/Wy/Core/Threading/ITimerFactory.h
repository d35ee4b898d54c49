// The interface that makes timers, so that tests can hand out timers they fire.
#pragma once

#include <memory>

namespace Oru::Wy::Core {

class ITimer;

class ITimerFactory
{
public:
    virtual ~ITimerFactory() = default;
    virtual std::shared_ptr<ITimer> Create(bool singleShot) = 0;
};

} // namespace Oru::Wy::Core
