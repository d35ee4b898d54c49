// The directory that package files and the catalogue are fetched into.
#include "Oru/Brelo/Infra/Packages/DownloadDirectory.h"

#include "Oru/Wy/Qt/Core/Files/IDirectory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"

namespace Oru::Brelo {

DownloadDirectory::DownloadDirectory(Oru::Wy::Qt::Core::IDirectoryFactory& directoryFactory, const std::string& path)
    : _directory(directoryFactory.Create(path))
{
}

std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> DownloadDirectory::Value() const
{
    return _directory;
}

QString DownloadDirectory::Path() const
{
    return QString::fromStdString(_directory->Path());
}

QString DownloadDirectory::Path(const QString& fileName)
{
    return Path() + QLatin1Char('/') + fileName;
}

void DownloadDirectory::Remove(const QString& fileName)
{
    const std::string name = fileName.toStdString();
    for (const auto& file : _directory->Files()) {
        if (file->Name() == name)
            static_cast<void>(file->Remove());
    }
}

} // namespace Oru::Brelo
