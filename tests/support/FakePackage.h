// A package stand-in with the package model's state rules, and the factory that records what it made.
#pragma once

#include "Oru/Brelo/Infra/Packages/IPackage.h"
#include "Oru/Brelo/Infra/Packages/IPackageFactory.h"

#include <memory>
#include <utility>
#include <vector>

namespace Oru::Testing {

// Versions start at 0.0.0.0; Download and Install answer the scripted results and count.
class FakePackage : public Oru::Brelo::IPackage
{
public:
    // Starts with both versions at None(), so the package is neither available nor installed until
    // a version is set.
    FakePackage(QString name, QString file) : fileName(std::move(file)), _name(std::move(name)) {}

    void SetFileName(QString name) override { fileName = std::move(name); }
    QString Name() const override
    {
        ++nameReads;
        return _name;
    }
    QVersionNumber AvailableVersion() const override { return available; }
    void SetAvailableVersion(QVersionNumber version) override { available = std::move(version); }
    QVersionNumber InstalledVersion() const override { return installed; }
    void SetInstalledVersion(QVersionNumber version) override { installed = std::move(version); }
    bool IsAvailable() const override
    {
        return QVersionNumber::compare(available, None()) != 0 && !fileName.isEmpty();
    }
    bool IsInstalled() const override { return QVersionNumber::compare(installed, None()) != 0; }
    bool OtherVersionAvailable() const override
    {
        return IsAvailable() && QVersionNumber::compare(available, installed) != 0;
    }
    // Counts the call even when the scripted result is false. Neither this nor Install changes a
    // version, so a test that expects IsInstalled() to turn true must set the installed version
    // itself.
    bool Download() override
    {
        ++downloads;
        return downloadResult;
    }
    bool Install() override
    {
        ++installs;
        return installResult;
    }
    void SetSha256(QString digest) override { sha256 = std::move(digest); }

    static QVersionNumber None() { return QVersionNumber({0, 0, 0, 0}); }

    QString fileName;
    QVersionNumber available = None();
    QVersionNumber installed = None();
    QString sha256;
    bool downloadResult = true;
    bool installResult = true;
    int downloads = 0;
    int installs = 0;
    // How often Name() was asked.
    mutable long nameReads = 0;

private:
    QString _name;
};

// Shares ownership of each package with the caller, so a test can still read the counters after
// the code under test has dropped its pointer.
class FakePackageFactory : public Oru::Brelo::IPackageFactory
{
public:
    std::shared_ptr<Oru::Brelo::IPackage> Create(const QString& name) override
    {
        // With an empty file name the package stays unavailable until SetFileName is called,
        // whatever its version.
        made.push_back(std::make_shared<FakePackage>(name, QString()));
        withFileName.push_back(false);
        return made.back();
    }
    std::shared_ptr<Oru::Brelo::IPackage> Create(const QString& name, const QString& fileName) override
    {
        made.push_back(std::make_shared<FakePackage>(name, fileName));
        withFileName.push_back(true);
        return made.back();
    }

    // Grows in step with withFileName: the same index in both belongs to one Create call.
    std::vector<std::shared_ptr<FakePackage>> made;
    // Whether each was made with the two-argument Create.
    std::vector<bool> withFileName;
};

} // namespace Oru::Testing
