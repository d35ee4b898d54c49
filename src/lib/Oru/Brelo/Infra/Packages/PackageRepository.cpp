// The in-memory list of known packages: installed records merged with the remote catalogue.
#include "Oru/Brelo/Infra/Packages/PackageRepository.h"

#include "Oru/Brelo/Infra/Packages/IDownloadDirectory.h"
#include "Oru/Brelo/Infra/Packages/IDownloadMethod.h"
#include "Oru/Brelo/Infra/Packages/IInstalledPackagesMetadata.h"
#include "Oru/Brelo/Infra/Packages/IPackage.h"
#include "Oru/Brelo/Infra/Packages/IPackageFactory.h"
#include "Oru/Brelo/Infra/Packages/PackageNames.h"
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedObjectsFactory.h"
#include "Oru/Wy/Qt/Core/Files/ITextFile.h"
#include "Oru/Wy/Qt/Core/Files/ITextFileFactory.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"

#include <QHash>
#include <QVersionNumber>

#include <iostream>

namespace Oru::Brelo {

namespace {

const QString CatalogueFileName = QStringLiteral("repository.json");

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

PackageRepository::PackageRepository(IDownloadMethod& downloadMethod, IDownloadDirectory& downloadDirectory,
                                     IBreloFileFactory& breloFileFactory, IPackageFactory& packageFactory,
                                     IInstalledPackagesMetadata& installedPackagesMetadata,
                                     Oru::Wy::Core::ISerializedObjectsFactory& objectsFactory,
                                     Oru::Wy::Qt::Core::ITextFileFactory& textFileFactory,
                                     Oru::Wy::Core::ILoggerFactory& loggerFactory)
    : _downloadMethod(downloadMethod), _downloadDirectory(downloadDirectory), _breloFileFactory(breloFileFactory),
      _packageFactory(packageFactory), _installedPackagesMetadata(installedPackagesMetadata),
      _objectsFactory(objectsFactory), _textFileFactory(textFileFactory),
      _logger(loggerFactory.Create("PackageRepository"))
{
}

void PackageRepository::ClearItems()
{
    _items.clear();
}

void PackageRepository::DetectInstalled()
{
    // The operating system's record comes last, so it decides the version of its package.
    for (const auto& record : _installedPackagesMetadata.Items()) {
        try {
            const QString name = FromUtf8(record->GetStringProperty("name"));
            const QString version = FromUtf8(record->GetStringProperty("version"));
            std::shared_ptr<IPackage> package = Find(name);
            if (!package) {
                package = _packageFactory.Create(name);
                _items.push_back(package);
            }
            package->SetInstalledVersion(QVersionNumber::fromString(version));
        } catch (const Oru::Wy::Core::BaseException& e) {
            Report(std::string("Unable to deserialize a local package metadata: ") + e.what());
        }
    }
}

void PackageRepository::Sync()
{
    if (!_downloadMethod.Download(CatalogueFileName))
        return;
    // Read only when it is a regular file, so that a FIFO fetched in its place cannot block the run.
    const std::string text =
        Oru::Wy::Qt::Core::ReadRegularFile(_downloadDirectory.Path(CatalogueFileName).toStdString());
    const auto catalogue = _objectsFactory.CreateList(text);
    // Found by name through an index, so that a long catalogue costs time in proportion to
    // its length; the first package of a name wins, as for Find.
    QHash<QString, std::shared_ptr<IPackage>> byName;
    byName.reserve(static_cast<int>(_items.size()) + catalogue->Count());
    for (const auto& package : _items) {
        if (!byName.contains(package->Name()))
            byName.insert(package->Name(), package);
    }
    for (int index = 0; index < catalogue->Count(); ++index) {
        const auto element = catalogue->GetObject(index);
        const std::string name = element->GetStringProperty("name");
        const std::string file = element->GetStringProperty("file");
        const std::string version = element->GetStringProperty("version");
        // Later elements of the same name win, so the digest is replaced, also by none.
        const std::string digest = element->HasProperty("sha256") ? element->GetStringProperty("sha256") : "";
        // The names become file names of the records and of the downloads.
        if (!IsValidPackageName(FromUtf8(name))) {
            Report("Invalid package name in repository.json: " + name);
            continue;
        }
        if (!IsPlainFileName(FromUtf8(file))) {
            Report("Invalid package file name in repository.json: " + file);
            continue;
        }
        const QString packageName = FromUtf8(name);
        std::shared_ptr<IPackage> package = byName.value(packageName);
        if (package) {
            package->SetFileName(FromUtf8(file));
        } else {
            package = _packageFactory.Create(packageName, FromUtf8(file));
            _items.push_back(package);
            byName.insert(packageName, package);
        }
        package->SetAvailableVersion(QVersionNumber::fromString(FromUtf8(version)));
        package->SetSha256(FromUtf8(digest));
    }
}

Oru::Hsk::List<std::shared_ptr<IPackage>> PackageRepository::Items() const
{
    return _items;
}

std::shared_ptr<IPackage> PackageRepository::Find(const QString& name)
{
    for (const auto& package : _items) {
        if (package->Name() == name)
            return package;
    }
    return nullptr;
}

void PackageRepository::Report(const std::string& text) const
{
    ORU_LOG_ERROR(_logger, text);
    std::cerr << text << std::endl;
}

} // namespace Oru::Brelo
