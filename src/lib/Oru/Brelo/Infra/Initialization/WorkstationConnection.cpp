// The start-up step that pings the deployment workstation once and logs the outcome.
#include "Oru/Brelo/Infra/Initialization/WorkstationConnection.h"

#include "Oru/Brelo/Workstation.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

namespace Oru::Brelo {

// Runs one ping with a process made here and turns its exit code into a Debug line: 0 counts as
// reached, any other result as unreachable. Initialize waits for the ping within the given
// timeout, 30 seconds by default. Both outcomes end in the Initialized signal, so a missing
// workstation delays the start-up sequence but does not stop it.
WorkstationConnection::WorkstationConnection(Oru::Wy::Qt::Core::IProcessFactory& processFactory,
                                             Oru::Wy::Core::ILoggerFactory& loggerFactory, const QString& host,
                                             int timeoutMs)
    : _process(processFactory.Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::Log)),
      _logger(loggerFactory.Create("WorkstationConnection")), _host(host), _timeoutMs(timeoutMs)
{
}

QString WorkstationConnection::DefaultHost()
{
    // The macro must expand to a string literal, since QStringLiteral builds its data at compile
    // time.
    return QStringLiteral(ORU_WORKSTATION_HOST);
}

void WorkstationConnection::Initialize()
{
    ORU_LOG_DEBUG(_logger, "Ping workstation...");
    // The host name is one argument; no shell reads it.
    if (_process->Execute(QStringLiteral("ping"), {_host, QStringLiteral("-c"), QStringLiteral("1")}, _timeoutMs,
                          std::string()) == 0)
        ORU_LOG_DEBUG(_logger, "Workstation reached");
    else
        ORU_LOG_DEBUG(_logger, "Workstation unreachable");
    emit Initialized();
}

std::string WorkstationConnection::ToString() const
{
    return "WorkstationConnection";
}

} // namespace Oru::Brelo
