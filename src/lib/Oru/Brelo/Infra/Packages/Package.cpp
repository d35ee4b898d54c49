// A package listed by the package sources: versions, the download of its package file and its installation.
#include "Oru/Brelo/Infra/Packages/Package.h"

#include "Oru/Brelo/Infra/Packages/IBreloFile.h"
#include "Oru/Brelo/Infra/Packages/IBreloFileFactory.h"
#include "Oru/Brelo/Infra/Packages/IDownloadDirectory.h"
#include "Oru/Brelo/Infra/Packages/IDownloadMethod.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <iostream>
#include <utility>

namespace Oru::Brelo {

// Carries one package from its catalogue entry to its installation. The setters supply file name,
// versions and digest; Download fetches the file, checks it and makes the package file object, and
// Install calls Download itself before running that object. A successful Download is remembered,
// so file name and digest must be set before it. PackageFactory hands its packages one shared
// download method and plain references, whose targets must outlive them.
Package::Package(std::shared_ptr<IDownloadMethod> downloadMethod, IBreloFileFactory& breloFileFactory,
                 IDownloadDirectory& downloadDirectory, const QString& name, const QString& fileName,
                 Oru::Wy::Core::ILoggerFactory& loggerFactory)
    : _downloadMethod(std::move(downloadMethod)), _breloFileFactory(breloFileFactory),
      _downloadDirectory(downloadDirectory), _name(name), _fileName(fileName), _availableVersion(EmptyVersion()),
      _installedVersion(EmptyVersion()), _logger(loggerFactory.Create("Package"))
{
}

QVersionNumber Package::EmptyVersion()
{
    return QVersionNumber({0, 0, 0, 0});
}

void Package::SetName(const QString& name)
{
    _name = name;
}

void Package::SetFileName(QString fileName)
{
    _fileName = std::move(fileName);
}

QString Package::Name() const
{
    return _name;
}

QVersionNumber Package::AvailableVersion() const
{
    return _availableVersion;
}

void Package::SetAvailableVersion(QVersionNumber version)
{
    _availableVersion = std::move(version);
}

QVersionNumber Package::InstalledVersion() const
{
    return _installedVersion;
}

void Package::SetInstalledVersion(QVersionNumber version)
{
    _installedVersion = std::move(version);
}

bool Package::IsAvailable() const
{
    // Both parts are needed: a package known just from its installed record has no file name and
    // cannot be fetched.
    return QVersionNumber::compare(_availableVersion, EmptyVersion()) != 0 && !_fileName.isEmpty();
}

bool Package::IsInstalled() const
{
    return QVersionNumber::compare(_installedVersion, EmptyVersion()) != 0;
}

bool Package::OtherVersionAvailable() const
{
    // Tests for difference, not for newer: 1.1 available against 1.2 installed gives true, and so
    // does an available package that is not installed.
    return IsAvailable() && QVersionNumber::compare(_availableVersion, _installedVersion) != 0;
}

bool Package::Download()
{
    // The flag is set at the very end of this method, so a failed attempt can be repeated.
    if (_downloaded)
        return true;
    if (!IsAvailable())
        return false;
    if (!_downloadMethod->Download(_fileName))
        return false;
    const QString path = _downloadDirectory.Path(_fileName);
    // The empty test comes first because MatchesDigest refuses an empty digest as malformed;
    // without it, packages lacking a digest could not be downloaded.
    if (!_sha256.isEmpty() && !MatchesDigest(path)) {
        const std::string text = "SHA-256 mismatch for " + path.toUtf8().toStdString();
        ORU_LOG_ERROR(_logger, text);
        std::cerr << text << "\n";
        std::cerr.flush();
        // The rejected file is not left behind, and the next call fetches it again.
        _downloadDirectory.Remove(_fileName);
        return false;
    }
    _file = _breloFileFactory.Create(path);
    _downloaded = true;
    return true;
}

bool Package::Install()
{
    if (!Download())
        return false;
    // Download sets _file before it first gives true, so the pointer is not null here.
    const bool installed = _file->Install();
    _downloadDirectory.Remove(_fileName);
    return installed;
}

void Package::SetSha256(QString digest)
{
    _sha256 = std::move(digest);
}

// Null until Download has succeeded.
std::shared_ptr<IBreloFile> Package::File() const
{
    return _file;
}

bool Package::MatchesDigest(const QString& path) const
{
    // SHA-256 has 32 bytes, hence 64 hexadecimal digits. A malformed digest counts as a mismatch,
    // without the file being read.
    static const QRegularExpression hexadecimal(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (!hexadecimal.match(_sha256).hasMatch())
        return false;
    QFile file(path);
    // A file that cannot be opened also counts as a mismatch, so Download refuses it.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Read in chunks by the hash itself.
    if (!hash.addData(&file))
        return false;
    // toHex gives lower-case digits while the catalogue may use capitals, so "AB" must equal "ab".
    return QString::fromLatin1(hash.result().toHex()).compare(_sha256, Qt::CaseInsensitive) == 0;
}

PackageFactory::PackageFactory(std::shared_ptr<IDownloadMethod> downloadMethods, IBreloFileFactory& breloFileFactory,
                               IDownloadDirectory& downloadDirectory, Oru::Wy::Core::ILoggerFactory& loggerFactory)
    : _downloadMethods(std::move(downloadMethods)), _breloFileFactory(breloFileFactory),
      _downloadDirectory(downloadDirectory), _loggerFactory(loggerFactory)
{
}

std::shared_ptr<IPackage> PackageFactory::Create(const QString& name)
{
    // With no file name, IsAvailable stays false until SetFileName and SetAvailableVersion have
    // supplied both parts.
    return Create(name, QString());
}

std::shared_ptr<IPackage> PackageFactory::Create(const QString& name, const QString& fileName)
{
    return std::make_shared<Package>(_downloadMethods, _breloFileFactory, _downloadDirectory, name, fileName,
                                     _loggerFactory);
}

} // namespace Oru::Brelo
