// A package given by the path of its package file, named and versioned by its own metadata, and its factory.
#include "Oru/Brelo/Infra/Packages/StandAlonePackage.h"

#include "Oru/Brelo/Infra/DownloadMethods/IDownloadMethodFactory.h"
#include "Oru/Brelo/Infra/Packages/IBreloFile.h"
#include "Oru/Wy/Core/Serialization/Json/ISerializedObject.h"

#include <QDir>
#include <QUrl>

#include <utility>

namespace Oru::Brelo {

// The package starts with an empty name, because only its own metadata knows it. Download fetches
// the file through the base class and, on success, has InitializeVersions unpack it and set the
// name and the available version, so neither may be relied on earlier. The factory splits a path
// into a source and a file name, and the source selects the download method.
StandAlonePackage::StandAlonePackage(std::shared_ptr<IDownloadMethod> downloadMethod,
                                     IBreloFileFactory& breloFileFactory, IDownloadDirectory& downloadDirectory,
                                     const QString& fileName, Oru::Wy::Core::ILoggerFactory& loggerFactory)
    : Package(std::move(downloadMethod), breloFileFactory, downloadDirectory, QString(), fileName, loggerFactory)
{
}

bool StandAlonePackage::IsAvailable() const
{
    return true;
}

bool StandAlonePackage::Download()
{
    const bool downloaded = Package::Download();
    // After a failed download there is no new metadata to read, so name and version stay as they
    // were.
    if (downloaded)
        InitializeVersions();
    return downloaded;
}

void StandAlonePackage::InitializeVersions()
{
    File()->Extract();
    const auto metadata = File()->ReadMetadata();
    SetName(QString::fromStdString(metadata->GetStringProperty("name")));
    // Only the leading numeric part counts: "1.2.3-4" becomes 1.2.3, and text without a leading
    // number gives a null version.
    SetAvailableVersion(QVersionNumber::fromString(QString::fromStdString(metadata->GetStringProperty("version"))));
}

StandAlonePackageFactory::StandAlonePackageFactory(IDownloadMethodFactory& downloadMethodFactory,
                                                   IBreloFileFactory& breloFileFactory,
                                                   IDownloadDirectory& downloadDirectory,
                                                   Oru::Wy::Core::ILoggerFactory& loggerFactory)
    : _downloadMethodFactory(downloadMethodFactory), _breloFileFactory(breloFileFactory),
      _downloadDirectory(downloadDirectory), _loggerFactory(loggerFactory)
{
}

std::shared_ptr<IPackage> StandAlonePackageFactory::Create(const QString& path)
{
    // An empty source would look for the file at the root.
    const QString whole = path.contains(QLatin1Char('/')) ? path : QDir::current().absoluteFilePath(path);
    const QString fileName = QUrl(whole, QUrl::TolerantMode).fileName(QUrl::FullyDecoded);
    // The last occurrence is the file, as a folder may bear the same name: in "/srv/foo/foo" it is
    // at 9, leaving the source "/srv/foo/". Text after the name, such as a query, is kept in the
    // source.
    const int at = whole.lastIndexOf(fileName);
    const QString source = at < 0 ? whole : whole.left(at) + whole.mid(at + fileName.size());
    return Create(source, fileName);
}

std::shared_ptr<IPackage> StandAlonePackageFactory::Create(const QString& source, const QString& fileName)
{
    return std::make_shared<StandAlonePackage>(_downloadMethodFactory.Create(source), _breloFileFactory,
                                               _downloadDirectory, fileName, _loggerFactory);
}

} // namespace Oru::Brelo
