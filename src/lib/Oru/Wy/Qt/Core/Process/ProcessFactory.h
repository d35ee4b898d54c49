// The factory that makes child processes and registers them until they end.
#pragma once

#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

#include <QStringList>

namespace Oru::Wy::Core {
class ILoggerFactory;
class IPendingTasks;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {

class ProcessFactory : public IProcessFactory
{
public:
    // Both must outlive the factory. `passwordWords` are masked in every process's log.
    ProcessFactory(Wy::Core::IPendingTasks& pendingTasks, Wy::Core::ILoggerFactory& loggerFactory,
                   QStringList passwordWords = {});

    // No forwarding, registered with time-out.
    std::shared_ptr<IProcess> Create() override;
    // Registered without time-out in mode Console, with it otherwise.
    std::shared_ptr<IProcess> Create(ProcessForwardOutputMode mode) override;
    std::shared_ptr<IProcess> Create(const QString& workingDirectory) override;
    std::shared_ptr<IProcess> Create(ProcessForwardOutputMode mode, const QString& workingDirectory,
                                     bool withTimeOut) override;

private:
    Wy::Core::IPendingTasks& _pendingTasks;
    Wy::Core::ILoggerFactory& _loggerFactory;
    const QStringList _passwordWords;
};

} // namespace Oru::Wy::Qt::Core
