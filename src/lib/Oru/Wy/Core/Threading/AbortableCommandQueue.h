// The queue in which a newly pushed command aborts the running ones.
#pragma once

#include "Oru/Wy/Core/Threading/IAbortableCommandQueue.h"

#include <QObject>

#include <memory>
#include <vector>

namespace Oru::Wy::Core {

class IAsync;

// Lives on the thread of the Qt event loop and takes no lock: call it there only.
class AbortableCommandQueue : public QObject, public IAbortableCommandQueue
{
    Q_OBJECT

public:
    AbortableCommandQueue();
    // Releases the commands held without aborting them.
    ~AbortableCommandQueue() override;

    // Throws PreCondition for a null command before anything changes. A throw
    // from an Abort leaves `command` neither connected nor held; a throw from
    // its Execute leaves it connected and held.
    void Push(const std::shared_ptr<IAbortableCommand>& command) override;
    std::size_t Count() const override;

    // Connected to the completion of each pushed command: drops every entry of
    // the sender; a sender that is not held changes nothing.
    void OnCommandTerminated(const IAsync* sender);

private:
    std::vector<std::shared_ptr<IAbortableCommand>> _commands;
};

} // namespace Oru::Wy::Core
