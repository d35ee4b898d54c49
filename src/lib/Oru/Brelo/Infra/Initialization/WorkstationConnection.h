// The start-up step that pings the deployment workstation once and logs the outcome.
#pragma once

#include "Oru/Wy/Qt/Core/Initialization/InitializableBase.h"

#include <QString>

#include <memory>

namespace Oru::Wy::Core {
class ILogger;
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {
class IProcess;
class IProcessFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

// Never fails: an unreachable workstation only shows as a Debug line, and the
// downloads report later. The ping blocks the package tool's thread.
class WorkstationConnection : public Oru::Wy::Qt::Core::InitializableBase
{
    Q_OBJECT

public:
    // `host` defaults to the workstation host name of the build.
    WorkstationConnection(Oru::Wy::Qt::Core::IProcessFactory& processFactory,
                          Oru::Wy::Core::ILoggerFactory& loggerFactory, const QString& host = DefaultHost(),
                          int timeoutMs = 30000);

    static QString DefaultHost();

    void Initialize() override;
    std::string ToString() const override;

private:
    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> _process;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    const QString _host;
    const int _timeoutMs;
};

} // namespace Oru::Brelo
