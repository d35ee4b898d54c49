// The download method of a local folder, such as a USB drive.
#include "Oru/Brelo/Infra/DownloadMethods/FileDownloadMethod.h"

#include "Oru/Brelo/Infra/Packages/IDownloadDirectory.h"
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"
#include "Oru/Wy/Qt/Core/Files/IFileFactory.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

namespace Oru::Brelo {

namespace {

// Copies a file from a local folder into the download directory, reading at most 1 MiB (1,048,576
// bytes) at a time. Download checks the source and the directory, opens the source and hands the
// descriptor to Copy, which signals failure by exception. Download turns that exception into a
// false result and removes the partial target.
constexpr qint64 ChunkSize = 1 << 20;

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The reason without the path that the message names already.
std::string Cause(const std::string& problem, const std::string& path)
{
    // With the path /media/a, the problem "/media/a is not readable" becomes "not readable"; a
    // text that does not start this way is returned whole.
    const std::string prefix = path + " is ";
    return problem.rfind(prefix, 0) == 0 ? problem.substr(prefix.size()) : problem;
}

} // namespace

FileDownloadMethod::FileDownloadMethod(Oru::Wy::Qt::Core::IFileFactory& fileFactory,
                                       Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                       IDownloadDirectory& downloadDirectory, const QUrl& source)
    : _source(source), _fileFactory(fileFactory), _downloadDirectory(downloadDirectory),
      _logger(loggerFactory.Create("FileDownloadMethod"))
{
}

bool FileDownloadMethod::Download(const QString& fileName)
{
    // Names on disk are not percent-encoded, so "%20" in the source URL has to become a space
    // here.
    const QString sourcePath = _source.path(QUrl::FullyDecoded) + QLatin1Char('/') + fileName;
    if (!_fileFactory.Create(Utf8(sourcePath), false)->Exists()) {
        Report("Fail to download file " + Utf8(sourcePath) + " : File not found");
        return false;
    }
    if (!_downloadDirectory.IsPrivate())
        return false;
    // A FIFO or a device in the file's place would block the copy for good.
    std::string problem;
    // Copy reads from this same descriptor, so the file that passed the check is the one copied,
    // even if the path is replaced meanwhile.
    const int source = Oru::Wy::Qt::Core::OpenRegularFile(Utf8(sourcePath), O_RDONLY, 0,
                                                          Oru::Wy::Qt::Core::FileAccess::Any, &problem);
    if (source < 0) {
        Report("Fail to download file " + Utf8(sourcePath) + " : " + Cause(problem, Utf8(sourcePath)));
        return false;
    }
    const QString target = _downloadDirectory.Path(fileName);
    try {
        Copy(source, sourcePath, target);
        return _fileFactory.Create(Utf8(target), false)->Exists();
    } catch (const Oru::Wy::Core::BaseException& exception) {
        // Copy's file objects are already destroyed here, so the partial target is closed before
        // it is removed.
        static_cast<void>(QFile::remove(target));
        ORU_LOG_DEBUG(_logger, "Fail to download file " << Utf8(sourcePath) << " : " << exception.what());
    }
    return false;
}

void FileDownloadMethod::Report(const std::string& text)
{
    ORU_LOG_ERROR(_logger, text);
    std::cerr << text << "\n";
    std::cerr.flush();
}

void FileDownloadMethod::Copy(int descriptor, const QString& from, const QString& to)
{
    QFile source;
    // After a successful open the QFile closes the descriptor on every way out, exceptions
    // included; after a failed one it has not taken it over, hence the explicit close.
    if (!source.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Impossible to open file : " + Utf8(from));
    }
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Impossible to open file : " + Utf8(to));
    for (;;) {
        const QByteArray chunk = source.read(ChunkSize);
        // An empty chunk means either the end of the file or a read error, and only error() tells
        // them apart. A file of 2,500,000 bytes is read as two full chunks, one of 402,848 bytes
        // and an empty one.
        if (chunk.isEmpty()) {
            if (source.error() != QFileDevice::NoError)
                throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO,
                                                   "Impossible to read data from file : " + Utf8(from));
            break;
        }
        // A short write, as on a full disk, counts as a failure just like -1.
        if (target.write(chunk) != chunk.size())
            throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Write data to file failed: " + Utf8(to));
    }
    // QFile buffers writes, and an error while its destructor closes the file would go unnoticed;
    // flushing here brings it out while it can still be thrown.
    if (!target.flush())
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Write data to file failed: " + Utf8(to));
}

} // namespace Oru::Brelo
