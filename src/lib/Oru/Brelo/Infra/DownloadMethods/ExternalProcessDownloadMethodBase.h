// The base of the download methods that run curl as a child process.
#pragma once

#include "Oru/Brelo/Infra/DownloadMethods/DownloadSettings.h"
#include "Oru/Brelo/Infra/Packages/IDownloadMethod.h"

#include <QStringList>
#include <QUrl>

#include <memory>
#include <string>

namespace Oru::Wy::Core {
class ILogger;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {
class IFileFactory;
class IProcess;
class IProcessFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

class IDownloadDirectory;

// Removes any earlier copy first, runs the program with the settings' time-out in
// a private CURL_HOME (a sibling "curl" of the download directory), stops a child
// that did not end in time, and removes the file of every failed run at once.
// URLs are used and logged without their user information.
class ExternalProcessDownloadMethodBase : public IDownloadMethod
{
    Q_OBJECT

public:
    ExternalProcessDownloadMethodBase(Oru::Wy::Qt::Core::IProcessFactory& processFactory,
                                      Oru::Wy::Qt::Core::IFileFactory& fileFactory,
                                      IDownloadDirectory& downloadDirectory,
                                      const std::shared_ptr<Oru::Wy::Core::ILogger>& logger, const QUrl& source,
                                      const DownloadSettings& settings);

    bool Download(const QString& fileName) override;
    virtual QString Process() = 0;
    virtual QStringList Arguments(const QString& fileName) = 0;

protected:
    // Checks and prepares what the program needs; false after an Error line, and the program does not run.
    virtual bool Prepare();
    // The text the program reads on its standard input.
    virtual std::string StandardInput();

    // The source URL without user information, "/" and the file name.
    QString DownloadUrl(const QString& fileName) const;
    QString CurlHome() const;

    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> _process;
    Oru::Wy::Qt::Core::IFileFactory& _fileFactory;
    IDownloadDirectory& _downloadDirectory;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    const QUrl _source;
    const DownloadSettings _settings;
};

} // namespace Oru::Brelo
