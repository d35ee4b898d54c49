// The four versions that the launcher reasons about, and their refresh.
#pragma once

#include "Oru/Wy/Core/Version.h"

#include <QObject>

#include <functional>

namespace Oru::Quellan::Domain {

// 0.0.0.0 stands for a version that the package tool did not report or a package
// that is not installed. Used on the Qt main thread only.
class IVersions : public QObject
{
    Q_OBJECT

public:
    ~IVersions() override = default;

    // Asynchronous; emits VersionsChanged once both installed versions are stored.
    virtual void SyncInstalled() = 0;
    // Asynchronous; emits VersionsChanged once both available versions are stored, then calls `done`.
    virtual void SyncAvailable(const std::function<void()>& done) = 0;
    // Whether the panel application's program file exists.
    virtual bool HasApplication() = 0;
    // The last stored values, 0.0.0.0 before the first refresh.
    virtual Oru::Wy::Core::Version InstalledOsVersion() = 0;
    virtual Oru::Wy::Core::Version AvailableOsVersion() = 0;
    virtual Oru::Wy::Core::Version InstalledAppVersion() = 0;
    virtual Oru::Wy::Core::Version AvailableAppVersion() = 0;

signals:
    void VersionsChanged();
};

} // namespace Oru::Quellan::Domain
