// The interface of the registry that keeps started operations alive until they end.
#pragma once

#include <memory>

namespace Oru::Wy::Core {

class IAsync;

class IPendingTasks
{
public:
    virtual ~IPendingTasks() = default;
    // Held until the operation ends or has timed out.
    virtual void Add(const std::shared_ptr<IAsync>& task) = 0;
    // Held until the operation ends, or until the registry goes.
    virtual void AddWithoutTimeOut(const std::shared_ptr<IAsync>& task) = 0;
};

} // namespace Oru::Wy::Core
