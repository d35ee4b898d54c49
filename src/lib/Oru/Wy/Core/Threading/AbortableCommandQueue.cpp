// The queue in which a newly pushed command aborts the running ones.
#include "Oru/Wy/Core/Threading/AbortableCommandQueue.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Threading/IAbortableCommand.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace Oru::Wy::Core {

AbortableCommandQueue::AbortableCommandQueue() : QObject(nullptr) {}

AbortableCommandQueue::~AbortableCommandQueue() = default;

void AbortableCommandQueue::Push(const std::shared_ptr<IAbortableCommand>& command)
{
    PRECONDITION(command);
    // A snapshot: a command that ends within its Abort changes the list (and may
    // lose its last owner) while the others are still being aborted.
    const std::vector<std::shared_ptr<IAbortableCommand>> running = _commands;
    for (const auto& held : running)
        held->Abort();
    connect(&command->Event, &AsyncEvent::Emitted, this, &AbortableCommandQueue::OnCommandTerminated);
    _commands.push_back(command);
    command->Execute();
}

std::size_t AbortableCommandQueue::Count() const
{
    return _commands.size();
}

void AbortableCommandQueue::OnCommandTerminated(const IAsync* sender)
{
    const auto* ended = dynamic_cast<const IAbortableCommand*>(sender);
    // Released after the list is whole again, in case a destructor looks at it.
    std::vector<std::shared_ptr<IAbortableCommand>> released;
    const auto firstEnded = std::stable_partition(
        _commands.begin(), _commands.end(),
        [ended](const std::shared_ptr<IAbortableCommand>& held) { return held.get() != ended; });
    std::move(firstEnded, _commands.end(), std::back_inserter(released));
    _commands.erase(firstEnded, _commands.end());
}

} // namespace Oru::Wy::Core
