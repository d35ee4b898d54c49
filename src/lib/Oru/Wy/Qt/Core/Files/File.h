// A binary file read and written whole, with the write checked to the byte.
#pragma once

#include "Oru/Wy/Qt/Core/Files/IFile.h"

#include <QFile>
#include <QFileInfo>

namespace Oru::Wy::Qt::Core {

class IFileSync;

// Used by one thread at a time; the handle is open only inside Read and Write.
class File : public IFile
{
public:
    // Touches nothing on disk. With `sync`, Write forces the data to the device.
    File(const std::string& path, bool sync);
    // `fileSync` stands in for the operating system's fsync and must outlive the file.
    File(const std::string& path, bool sync, const IFileSync& fileSync);

    void Write(const QByteArray& data) override;
    QByteArray Read() override;
    std::string Name() const override;
    std::string FilePath() const override;
    bool Remove() override;
    std::string Extension() const override;
    std::int64_t Size() const override;
    bool Exists() const override;
    QDateTime MetadataChangeTime() const override;
    bool operator==(const IFile& other) const override;
    bool operator!=(const IFile& other) const override;

private:
    [[noreturn]] void ThrowWriteFailed(int error, qint64 written, int size) const;
    void CheckSize(int expected);

    QFile _file;
    // Caches size and times from its first query until a successful Write refreshes it.
    QFileInfo _info;
    bool _sync;
    const IFileSync& _fileSync;
};

} // namespace Oru::Wy::Qt::Core
