// A binary file read and written whole, with the write checked to the byte.
#include "Oru/Wy/Qt/Core/Files/File.h"

#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Qt/Core/Files/IFileSync.h"

#include <cerrno>
#include <exception>

namespace Oru::Wy::Qt::Core {

namespace {

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The file device's codes for a failed fsync: write error for EIO, unspecified otherwise.
int SyncErrorNumber(int error)
{
    return error == EIO ? QFileDevice::WriteError : QFileDevice::UnspecifiedError;
}

} // namespace

File::File(const std::string& path, bool sync) : File(path, sync, IFileSync::System()) {}

// `_info` takes its path from `_file`, so `_file` must stay declared before it in the class.
File::File(const std::string& path, bool sync, const IFileSync& fileSync)
    : _file(QString::fromUtf8(path.data(), static_cast<int>(path.size()))), _info(_file), _sync(sync),
      _fileSync(fileSync)
{
}

void File::Write(const QByteArray& data)
{
    // WriteOnly truncates on opening, so the old content is already gone if a later step fails.
    if (!_file.open(QIODevice::WriteOnly))
        throw Wy::Core::BaseException(ORU_SOURCE_INFO, "Impossible to open file : " + Utf8(_file.fileName()));

    qint64 written = _file.write(data);
    int error = 0;
    // QFile buffers, so a full count from write() may only mean that the bytes reached the buffer;
    // flush() hands them to the operating system and can still fail.
    bool failed = written != data.size() || !_file.flush();
    if (!failed && _file.error() != QFileDevice::NoError) {
        error = _file.error();
        failed = true;
    }
    // Sync comes after the flush, because fsync covers only bytes the system already holds, and
    // before close(), which ends the descriptor.
    if (!failed && _sync) {
        const int syncError = _fileSync.Sync(_file.handle());
        if (syncError != 0) {
            error = SyncErrorNumber(syncError);
            // After a failed fsync no byte is known to be on the device, so 10 bytes are reported
            // as "#written: 0 - file size: 10".
            written = 0;
            failed = true;
        }
    }
    // Closing before either check can throw leaves the object ready for another Read or Write.
    _file.close();
    if (failed)
        ThrowWriteFailed(error, written, data.size());
    CheckSize(data.size());
}

void File::ThrowWriteFailed(int error, qint64 written, int size) const
{
    throw Wy::Core::BaseException(ORU_SOURCE_INFO, "Write data to file failed: " + FilePath() + ", error: " +
                                                       std::to_string(error) + " (#written: " +
                                                       std::to_string(written) + " - file size: " +
                                                       std::to_string(size) + ")");
}

void File::CheckSize(int expected)
{
    // An earlier Size() may have cached the old length; without the refresh that would be
    // compared. With 10 bytes written and 7 found, the message ends in "7/10".
    _info.refresh();
    const qint64 current = _info.size();
    if (current != expected)
        throw Wy::Core::BaseException(ORU_SOURCE_INFO, "Unexpected file size: " + FilePath() +
                                                           ", current vs expected size: " +
                                                           std::to_string(current) + "/" +
                                                           std::to_string(expected));
}

QByteArray File::Read()
{
    if (!_file.open(QIODevice::ReadOnly))
        throw Wy::Core::Exception::File(ORU_SOURCE_INFO, "Impossible to open file : " + Utf8(_file.fileName()));
    QByteArray data;
    try {
        data = _file.readAll();
    } catch (...) {
        _file.close();
        // The original exception stays nested inside the new one, which adds the file name.
        std::throw_with_nested(Wy::Core::BaseException(
            ORU_SOURCE_INFO, "Impossible to read data from file : " + Utf8(_file.fileName())));
    }
    _file.close();
    return data;
}

std::string File::Name() const
{
    return Utf8(_info.fileName());
}

std::string File::FilePath() const
{
    return Utf8(_info.absoluteFilePath());
}

bool File::Remove()
{
    return _file.remove();
}

std::string File::Extension() const
{
    // "a.tar.gz" gives "tar.gz" and "README" gives an empty string.
    return Utf8(_info.completeSuffix());
}

std::int64_t File::Size() const
{
    return _info.size();
}

bool File::Exists() const
{
    // Asks the disk anew instead of `_info`, whose cached answer could be outdated. A link whose
    // target is missing counts as not existing.
    return QFileInfo::exists(_file.fileName());
}

QDateTime File::MetadataChangeTime() const
{
    return _info.metadataChangeTime();
}

bool File::operator==(const IFile& other) const
{
    // Only path text is compared, so a link and its target are unequal even though they share
    // content.
    return FilePath() == other.FilePath();
}

bool File::operator!=(const IFile& other) const
{
    return !(*this == other);
}

} // namespace Oru::Wy::Qt::Core
