// The versions plus the connection check and the update of the panel application.
#pragma once

#include "Oru/Quellan/Domain/IVersions.h"
#include "Oru/Wy/Core/Network/IpAddress.h"

#include <functional>
#include <string>

namespace Oru::Quellan::Domain {

class IApplicationUpdateService : public IVersions
{
    Q_OBJECT

public:
    // Asynchronous; calls `done` with whether the deployment workstation answers.
    virtual void CheckConnection(const std::function<void(bool)>& done) = 0;
    // Prepares the update from that workstation; a failure is reported through UpdateFailure.
    virtual void InitUpdate(const Oru::Wy::Core::IpAddress& address) = 0;
    // Updates the panel application when its installed and available versions differ;
    // asynchronous, reports through Progress, then Success or UpdateFailure.
    virtual void Update() = 0;
    // The installed and the available application versions are equal in all four parts.
    virtual bool SameVersions() = 0;

signals:
    // A progress text of a running update (not an error, despite the argument's name).
    void Progress(const std::string& errorMessage);
    void Success();
    // Declared for connection failures; not emitted by the launcher's service.
    void ConnectionFailure(const std::string& errorMessage);
    void UpdateFailure(const std::string& errorMessage);
    // Declared; not emitted by the launcher's service.
    void VersionDownloaded(const Oru::Wy::Core::Version& version);
};

} // namespace Oru::Quellan::Domain
