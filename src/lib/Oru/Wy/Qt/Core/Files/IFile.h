// The interface of a file that is read and written whole.
#pragma once

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <string>

namespace Oru::Wy::Qt::Core {

class IFile
{
public:
    virtual ~IFile() = default;

    // Replaces the whole content; throws BaseException unless every check passed.
    virtual void Write(const QByteArray& data) = 0;
    // The whole content; throws when the file cannot be opened or read.
    virtual QByteArray Read() = 0;
    // The file-name part of the path, UTF-8.
    virtual std::string Name() const = 0;
    // The absolute path, UTF-8; defined for files that do not exist.
    virtual std::string FilePath() const = 0;
    // False when the file did not exist or could not be removed.
    virtual bool Remove() = 0;
    // Everything after the first dot of the file name ("tar.gz").
    virtual std::string Extension() const = 0;
    virtual std::int64_t Size() const = 0;
    virtual bool Exists() const = 0;
    virtual QDateTime MetadataChangeTime() const = 0;
    // Equal when both absolute paths are equal byte for byte.
    virtual bool operator==(const IFile& other) const = 0;
    virtual bool operator!=(const IFile& other) const = 0;
};

} // namespace Oru::Wy::Qt::Core
