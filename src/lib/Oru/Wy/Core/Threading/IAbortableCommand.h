// The interface of an asynchronous command that can be asked to stop early.
#pragma once

#include "Oru/Wy/Core/Threading/IAsyncCommand.h"

#include <memory>

namespace Oru::Wy::Core {

class IAbortableCommand : public IAsyncCommand, public std::enable_shared_from_this<IAbortableCommand>
{
public:
    // Asks the running command to stop early. It still ends by emitting its
    // completion, from a later pass of the event loop.
    virtual void Abort() = 0;
};

} // namespace Oru::Wy::Core
