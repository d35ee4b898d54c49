// The interface of the directory that package files and the catalogue are fetched into.
#pragma once

#include <QString>

#include <memory>

namespace Oru::Wy::Qt::Core {
class IDirectory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

class IDownloadDirectory
{
public:
    virtual ~IDownloadDirectory() = default;

    virtual std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> Value() const = 0;
    virtual QString Path() const = 0;
    // Path(), a slash and the file name, unchecked.
    virtual QString Path(const QString& fileName) = 0;
    // True when the directory and its parent are real folders owned by the running
    // user without group or other access; logs an Error line otherwise.
    virtual bool IsPrivate() = 0;
    // Removes the regular file of that name directly in the directory, if there is one.
    virtual void Remove(const QString& fileName) = 0;
};

} // namespace Oru::Brelo
