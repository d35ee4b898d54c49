// The download method of a local folder, such as a USB drive.
#pragma once

#include "Oru/Brelo/Infra/Packages/IDownloadMethod.h"

#include <QUrl>

#include <memory>

namespace Oru::Wy::Core {
class ILogger;
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {
class IFileFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

class IDownloadDirectory;

// Copies in chunks, so a large package file never sits whole in memory; a
// failed copy leaves no file behind.
class FileDownloadMethod : public IDownloadMethod
{
    Q_OBJECT

public:
    FileDownloadMethod(Oru::Wy::Qt::Core::IFileFactory& fileFactory, Oru::Wy::Core::ILoggerFactory& loggerFactory,
                       IDownloadDirectory& downloadDirectory, const QUrl& source);

    bool Download(const QString& fileName) override;

private:
    // Copies the opened regular file `descriptor` (taken over and closed) from `from` into
    // `to`; throws BaseException naming the file that failed.
    void Copy(int descriptor, const QString& from, const QString& to);
    // An Error line and the same text on standard error.
    void Report(const std::string& text);

    const QUrl _source;
    Oru::Wy::Qt::Core::IFileFactory& _fileFactory;
    IDownloadDirectory& _downloadDirectory;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
};

} // namespace Oru::Brelo
