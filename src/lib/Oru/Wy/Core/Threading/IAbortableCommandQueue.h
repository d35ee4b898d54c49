// The interface of the queue in which a new command aborts the running ones.
#pragma once

#include <cstddef>
#include <memory>

namespace Oru::Wy::Core {

class IAbortableCommand;

class IAbortableCommandQueue
{
public:
    virtual ~IAbortableCommandQueue() = default;
    // Aborts every command held, then holds and executes `command`.
    virtual void Push(const std::shared_ptr<IAbortableCommand>& command) = 0;
    // Pushed and not yet ended, aborted ones included.
    virtual std::size_t Count() const = 0;
};

} // namespace Oru::Wy::Core
