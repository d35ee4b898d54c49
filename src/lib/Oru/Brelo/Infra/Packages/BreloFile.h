// One package file: unpacked into the working folder, its scripts run, its data unpacked, its record written.
#pragma once

#include "Oru/Brelo/Infra/Packages/IBreloFile.h"
#include "Oru/Brelo/Infra/Packages/IBreloFileFactory.h"

#include <QString>

#include <memory>
#include <string>

namespace Oru::Wy::Core {
class ILogger;
class ILoggerFactory;
class ISerializedObjectsFactory;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {
class IDirectory;
class IDirectoryFactory;
class IProcess;
class IProcessFactory;
class ITextFileFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

class IInstalledPackagesMetadata;
class IShellScriptFactory;
class ITarFileFactory;

// Failures are thrown as BaseException naming the path concerned; Install reports
// them. The working folder and its parent must be private to the running user,
// else nothing is unpacked. Runs on the package tool's one thread.
class BreloFile : public IBreloFile
{
public:
    // Creates the working folder (mode 0700) when it is missing.
    BreloFile(Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory,
              Oru::Wy::Qt::Core::ITextFileFactory& textFileFactory,
              Oru::Wy::Core::ISerializedObjectsFactory& objectsFactory, IShellScriptFactory& shellScriptFactory,
              ITarFileFactory& tarFileFactory, IInstalledPackagesMetadata& installedPackages,
              Oru::Wy::Qt::Core::IProcessFactory& processFactory, Oru::Wy::Core::ILoggerFactory& loggerFactory,
              const QString& path, const QString& workingFolder = WorkingDirectory());

    static QString WorkingDirectory();

    // Reports a failure as an Error line and on standard error; the working folder
    // is removed and "sync" runs in every case.
    bool Install() override;
    // Empties the working folder, then unpacks the package file into it, once.
    void Extract() override;
    std::shared_ptr<Oru::Wy::Core::ISerializedObject> ReadMetadata() override;

    void RunPreInstall();
    void RunPostInstall();
    void RunScriptInWorkingDirectory(const QString& name);
    void RunScript(const QString& path);
    void InstallData(const std::string& folder);
    void WriteMetadata(const std::shared_ptr<Oru::Wy::Core::ISerializedObject>& metadata);
    bool CleanUp();
    void Sync();

private:
    void Fail(const std::string& text);
    QString WorkingPath() const;
    // Throws unless the working folder and its parent are private folders.
    void CheckWorkingFolder();

    Oru::Wy::Qt::Core::IDirectoryFactory& _directoryFactory;
    Oru::Wy::Qt::Core::ITextFileFactory& _textFileFactory;
    Oru::Wy::Core::ISerializedObjectsFactory& _objectsFactory;
    IShellScriptFactory& _shellScriptFactory;
    ITarFileFactory& _tarFileFactory;
    IInstalledPackagesMetadata& _installedPackages;
    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> _syncProcess;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    bool _extracted = false;
    std::shared_ptr<Oru::Wy::Core::ISerializedObject> _metadata;
    std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> _workingDirectory;
    const QString _path;
};

// Passes its collaborators on unchanged; they must outlive every file it makes.
class BreloFileFactory : public IBreloFileFactory
{
public:
    BreloFileFactory(Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory,
                     Oru::Wy::Qt::Core::ITextFileFactory& textFileFactory,
                     Oru::Wy::Core::ISerializedObjectsFactory& objectsFactory,
                     IShellScriptFactory& shellScriptFactory, ITarFileFactory& tarFileFactory,
                     IInstalledPackagesMetadata& installedPackages,
                     Oru::Wy::Qt::Core::IProcessFactory& processFactory,
                     Oru::Wy::Core::ILoggerFactory& loggerFactory, const QString& workingFolder = BreloFile::WorkingDirectory());

    std::shared_ptr<IBreloFile> Create(const QString& path) override;

private:
    Oru::Wy::Qt::Core::IDirectoryFactory& _directoryFactory;
    Oru::Wy::Qt::Core::ITextFileFactory& _textFileFactory;
    Oru::Wy::Core::ISerializedObjectsFactory& _objectsFactory;
    IShellScriptFactory& _shellScriptFactory;
    ITarFileFactory& _tarFileFactory;
    IInstalledPackagesMetadata& _installedPackages;
    Oru::Wy::Qt::Core::IProcessFactory& _processFactory;
    Oru::Wy::Core::ILoggerFactory& _loggerFactory;
    const QString _workingFolder;
};

} // namespace Oru::Brelo
