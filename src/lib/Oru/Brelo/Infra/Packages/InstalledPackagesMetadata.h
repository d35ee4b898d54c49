// The installed-package records: one JSON file per package, and the operating system as a pseudo-package.
#pragma once

#include "Oru/Brelo/Infra/Packages/IInstalledPackagesMetadata.h"
#include "Oru/Wy/Core/Logging/ILogger.h"

#include <string>

namespace Oru::Wy::Core {
class ISerializedObjectsFactory;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {
class IDirectory;
class IDirectoryFactory;
class ITextFileFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

// Holds no record state: every Items() reads the store again. Main thread only.
class InstalledPackagesMetadata : public IInstalledPackagesMetadata
{
public:
    // The serialised-objects and text-file factories must outlive the object; the logger and
    // directory factories serve the constructor only, which creates the record directory.
    InstalledPackagesMetadata(Oru::Wy::Core::ILoggerFactory& loggerFactory,
                              Oru::Wy::Core::ISerializedObjectsFactory& objectsFactory,
                              Oru::Wy::Qt::Core::ITextFileFactory& textFileFactory,
                              Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory,
                              const std::string& recordDirectory = "/var/brelo",
                              const std::string& osVersionFile = "/etc/os-version.txt");

    // Unreadable, unparsable or empty records are skipped with an Error line and the same on
    // standard error.
    Oru::Hsk::List<std::shared_ptr<Oru::Wy::Core::ISerializedObject>> Items() const override;
    // Throws BaseException "Invalid package name: <name>" for a name outside the accepted
    // pattern. Replaces the record atomically: a hidden temporary file, forced to the medium,
    // renamed over the record; on failure the old record stays whole and the file exception
    // passes on.
    void Add(const QString& name, const std::shared_ptr<Oru::Wy::Core::ISerializedObject>& metadata) override;

private:
    Oru::Hsk::List<std::shared_ptr<Oru::Wy::Core::ISerializedObject>> ReadAppsPackageMetadata() const;
    std::shared_ptr<Oru::Wy::Core::ISerializedObject> ReadOSPackageMetadata() const;

    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    Oru::Wy::Core::ISerializedObjectsFactory& _objectsFactory;
    Oru::Wy::Qt::Core::ITextFileFactory& _textFileFactory;
    std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> _directory;
    const std::string _osVersionFile;
};

} // namespace Oru::Brelo
