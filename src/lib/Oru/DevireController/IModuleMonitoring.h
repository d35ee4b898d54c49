// Counters of a module's task and input-event queues, for monitoring.
#pragma once

#include <cstddef>

namespace Oru::DevireController {

class IModuleMonitoring
{
public:
    virtual ~IModuleMonitoring() = default;

    virtual std::size_t TaskQueueSize() const = 0;
    virtual int TotalTaskCounter() const = 0;
    // All bits set from a module that keeps no input-event queue.
    virtual std::size_t InputEventQueueSize() const = 0;
    virtual int TotalInputEventCounter() const = 0;
};

} // namespace Oru::DevireController
