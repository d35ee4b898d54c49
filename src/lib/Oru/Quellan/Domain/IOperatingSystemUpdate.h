// The check for, and the installation of, a new panel operating system.
#pragma once

#include "Oru/Wy/Core/Network/IpAddress.h"

#include <QObject>

#include <functional>
#include <string>

namespace Oru::Quellan::Domain {

using UpdateCheckCallback = std::function<void(bool)>;

class IOperatingSystemUpdate : public QObject
{
    Q_OBJECT

public:
    ~IOperatingSystemUpdate() override = default;

    // The workstation from which the operating system is installed.
    virtual void SetServerIp(const Oru::Wy::Core::IpAddress& address) = 0;
    // Calls `callback` with whether a new operating system must be installed.
    virtual void CheckForUpdate(const UpdateCheckCallback& callback) = 0;
    // Asynchronous; a failure is reported through Error, a success emits nothing.
    virtual void Install() = 0;
    // Ends a running installation.
    virtual void Cancel() = 0;

signals:
    void Error();
    // The installation did not answer in time.
    void ConnectionError(const std::string& errorMessage);
};

} // namespace Oru::Quellan::Domain
