// The base of the download methods that run curl as a child process.
#include "Oru/Brelo/Infra/DownloadMethods/ExternalProcessDownloadMethodBase.h"

#include "Oru/Brelo/Infra/Packages/IDownloadDirectory.h"
#include "Oru/Hsk/Map.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"
#include "Oru/Wy/Qt/Core/Files/IFileFactory.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"
#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

#include <QFileInfo>

namespace Oru::Brelo {

namespace {

// Fetches one file by running a child process and judges the run by its exit code and by the file
// it leaves. Download fixes the order of steps, and subclasses supply the program, its arguments,
// its standard input and an optional check through virtual methods. One process object serves
// every download of a method.
std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

ExternalProcessDownloadMethodBase::ExternalProcessDownloadMethodBase(
    Oru::Wy::Qt::Core::IProcessFactory& processFactory, Oru::Wy::Qt::Core::IFileFactory& fileFactory,
    IDownloadDirectory& downloadDirectory, const std::shared_ptr<Oru::Wy::Core::ILogger>& logger, const QUrl& source,
    const DownloadSettings& settings)
    : _process(processFactory.Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::Log)), _fileFactory(fileFactory),
      _downloadDirectory(downloadDirectory), _logger(logger), _source(source), _settings(settings)
{
}

bool ExternalProcessDownloadMethodBase::Download(const QString& fileName)
{
    if (!_downloadDirectory.IsPrivate())
        return false;
    const auto target = _fileFactory.Create(Utf8(_downloadDirectory.Path(fileName)), false);
    // No earlier copy may pass for a fresh one.
    static_cast<void>(target->Remove());
    std::string problem;
    // curl looks for its default configuration file in CURL_HOME, so the folder must be private
    // before curl starts.
    if (!Oru::Wy::Qt::Core::EnsurePrivateDirectory(Utf8(CurlHome()), &problem)) {
        ORU_LOG_ERROR(_logger, "Refused curl home " << problem);
        return false;
    }
    // Runs after the home folder is in place, because a subclass may put its own files inside it.
    if (!Prepare())
        return false;
    Oru::Hsk::Map<std::string, std::string> environment;
    environment["CURL_HOME"] = Utf8(CurlHome());
    _process->SetEnvironment(environment);
    const int result = _process->Execute(Process(), Arguments(fileName), _settings.downloadTimeoutMs, StandardInput());
    // The result -1 stands for a child that did not end in time; it is stopped before its output
    // file is removed below.
    if (result == -1)
        _process->Stop();
    // Exit code 0 alone is not enough: the file must also be there.
    if (result == 0 && target->Exists())
        return true;
    static_cast<void>(target->Remove());
    ORU_LOG_DEBUG(_logger, "Failed to download " << Utf8(DownloadUrl(fileName)));
    return false;
}

bool ExternalProcessDownloadMethodBase::Prepare()
{
    return true;
}

std::string ExternalProcessDownloadMethodBase::StandardInput()
{
    return {};
}

// Also used for the log line of a failed run, so a password in the source URL does not reach the
// log this way.
QString ExternalProcessDownloadMethodBase::DownloadUrl(const QString& fileName) const
{
    return _source.adjusted(QUrl::RemoveUserInfo).toString() + QLatin1Char('/') + fileName;
}

QString ExternalProcessDownloadMethodBase::CurlHome() const
{
    // absolutePath() drops the last path part, so a download directory /var/x/files gives
    // /var/x/curl. This holds while Path() has no slash at its end.
    return QFileInfo(_downloadDirectory.Path()).absolutePath() + QStringLiteral("/curl");
}

} // namespace Oru::Brelo
