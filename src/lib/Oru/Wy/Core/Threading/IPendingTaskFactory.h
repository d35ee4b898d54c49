// The interface that wraps operations into pending tasks.
#pragma once

#include <memory>

namespace Oru::Wy::Core {

class IAsync;
class IPendingTask;

class IPendingTaskFactory
{
public:
    virtual ~IPendingTaskFactory() = default;
    // A pending task that ends its operation on its behalf after the time-out.
    virtual std::shared_ptr<IPendingTask> Create(const std::shared_ptr<IAsync>& task) = 0;
    // A pending task that waits for its operation however long it runs.
    virtual std::shared_ptr<IPendingTask> CreateWithoutTimeOut(const std::shared_ptr<IAsync>& task) = 0;
};

} // namespace Oru::Wy::Core
