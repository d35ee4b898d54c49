// The directory that package files and the catalogue are fetched into.
#include "Oru/Brelo/Infra/Packages/DownloadDirectory.h"

#include "Oru/Wy/Qt/Core/Files/IDirectory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

namespace Oru::Brelo {

namespace {

// Made private before the directory object would create it with the default mode;
// IsPrivate tells whether that succeeded.
std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> CreatePrivate(Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory,
                                                             const std::string& path)
{
    // The factory still runs when this fails, so the directory object exists either way.
    static_cast<void>(Oru::Wy::Qt::Core::EnsurePrivateDirectory(path));
    return directoryFactory.Create(path);
}

} // namespace

DownloadDirectory::DownloadDirectory(Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory, const std::string& path)
    : _directory(CreatePrivate(directoryFactory, path))
{
}

// Delegating builds the directory first. The logger is then set before the check, because a
// refusal in IsPrivate is written to it.
DownloadDirectory::DownloadDirectory(Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory,
                                     Oru::Wy::Core::ILoggerFactory& loggerFactory, const std::string& path)
    : DownloadDirectory(directoryFactory, path)
{
    _logger = loggerFactory.Create("DownloadDirectory");
    // A refusal here does not stop construction; it only leaves an Error line.
    static_cast<void>(IsPrivate());
}

// Nothing is cached: every call runs the check on the directory again, so a change of owner or
// mode after construction shows up in the next result.
bool DownloadDirectory::IsPrivate()
{
    std::string problem;
    if (Oru::Wy::Qt::Core::EnsurePrivateDirectory(_directory->Path(), &problem))
        return true;
    ORU_LOG_ERROR(_logger, "Refused download folder " << problem);
    return false;
}

std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> DownloadDirectory::Value() const
{
    return _directory;
}

QString DownloadDirectory::Path() const
{
    return QString::fromStdString(_directory->Path());
}

// With the default directory, "a.tgz" gives "/tmp/brelo/download/a.tgz".
QString DownloadDirectory::Path(const QString& fileName)
{
    return Path() + QLatin1Char('/') + fileName;
}

// Looks the name up among the listed files instead of joining it to the path, so a name that
// matches no entry removes nothing.
void DownloadDirectory::Remove(const QString& fileName)
{
    const std::string name = fileName.toStdString();
    for (const auto& file : _directory->Files()) {
        if (file->Name() == name)
            static_cast<void>(file->Remove());
    }
}

} // namespace Oru::Brelo
