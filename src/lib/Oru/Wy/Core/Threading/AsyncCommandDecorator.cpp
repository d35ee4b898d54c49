// An asynchronous command that runs another one and passes its completion on.
#include "Oru/Wy/Core/Threading/AsyncCommandDecorator.h"

#include "Oru/Wy/Core/Exception.h"

namespace Oru::Wy::Core {

AsyncCommandDecorator::AsyncCommandDecorator(const std::shared_ptr<IAsyncCommand>& command)
    : QObject(nullptr), _command(command)
{
    PRECONDITION(command);
    connect(&_command->Event, &AsyncEvent::Emitted, &Event, &AsyncEvent::Emitted);
}

AsyncCommandDecorator::~AsyncCommandDecorator() = default;

void AsyncCommandDecorator::Execute()
{
    _command->Execute();
}

} // namespace Oru::Wy::Core
