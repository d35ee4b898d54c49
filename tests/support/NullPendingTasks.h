// A pending-task registry stand-in that keeps nothing: the callers own their processes.
#pragma once

#include "Oru/Wy/Core/Threading/IPendingTasks.h"

namespace Oru::Testing {

class NullPendingTasks : public Oru::Wy::Core::IPendingTasks
{
public:
    void Add(const std::shared_ptr<Oru::Wy::Core::IAsync>&) override {}
    void AddWithoutTimeOut(const std::shared_ptr<Oru::Wy::Core::IAsync>&) override {}
};

} // namespace Oru::Testing
