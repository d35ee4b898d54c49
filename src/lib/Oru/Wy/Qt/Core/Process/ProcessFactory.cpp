// The factory that makes child processes and registers them until they end.
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "Oru/Wy/Core/Threading/IPendingTasks.h"
#include "Oru/Wy/Qt/Core/Process/Process.h"

#include <utility>

namespace Oru::Wy::Qt::Core {

// Builds each Process with the common logger factory and password words, and registers it with the
// pending tasks before the caller receives it and can start it. The shorter Create overloads only
// fill in defaults and end in the full one, so a change to construction or registration belongs
// there.
ProcessFactory::ProcessFactory(Wy::Core::IPendingTasks& pendingTasks, Wy::Core::ILoggerFactory& loggerFactory,
                               QStringList passwordWords)
    : _pendingTasks(pendingTasks), _loggerFactory(loggerFactory), _passwordWords(std::move(passwordWords))
{
}

std::shared_ptr<IProcess> ProcessFactory::Create()
{
    return Create(ProcessForwardOutputMode::None, QString(), true);
}

std::shared_ptr<IProcess> ProcessFactory::Create(ProcessForwardOutputMode mode)
{
    return Create(mode, QString(), mode != ProcessForwardOutputMode::Console);
}

std::shared_ptr<IProcess> ProcessFactory::Create(const QString& workingDirectory)
{
    return Create(ProcessForwardOutputMode::None, workingDirectory, true);
}

std::shared_ptr<IProcess> ProcessFactory::Create(ProcessForwardOutputMode mode, const QString& workingDirectory,
                                                 bool withTimeOut)
{
    // Must be owned by a shared_ptr from the start: Process::Keep finds its owner through it.
    auto process = std::make_shared<Process>(_loggerFactory, mode, workingDirectory, _passwordWords);
    // The registry and the caller share this one object, the registry seeing it only as an IAsync.
    const std::shared_ptr<Wy::Core::IAsync> operation = process;
    if (withTimeOut)
        _pendingTasks.Add(operation);
    else
        _pendingTasks.AddWithoutTimeOut(operation);
    return process;
}

} // namespace Oru::Wy::Qt::Core
