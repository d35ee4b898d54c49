// The interface of one package with its installed and available versions.
#pragma once

#include <QString>
#include <QVersionNumber>

namespace Oru::Brelo {

// Versions compare by segments: 1.2 differs from 1.2.0, 0.0.0.0 means none.
class IPackage
{
public:
    virtual ~IPackage() = default;

    virtual void SetFileName(QString fileName) = 0;
    virtual QString Name() const = 0;
    virtual QVersionNumber AvailableVersion() const = 0;
    virtual void SetAvailableVersion(QVersionNumber version) = 0;
    virtual QVersionNumber InstalledVersion() const = 0;
    virtual void SetInstalledVersion(QVersionNumber version) = 0;
    virtual bool IsAvailable() const = 0;
    virtual bool IsInstalled() const = 0;
    // Available, and the available version differs from the installed one.
    virtual bool OtherVersionAvailable() const = 0;
    virtual bool Download() = 0;
    virtual bool Install() = 0;
    // The catalogue's SHA-256 digest of the package file (hexadecimal), checked before
    // extraction; empty when the catalogue gives none.
    virtual void SetSha256(QString digest) = 0;
};

} // namespace Oru::Brelo
