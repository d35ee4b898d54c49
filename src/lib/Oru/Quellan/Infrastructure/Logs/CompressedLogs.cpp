// Packs a folder into a gzip tar archive through a tar child, then removes the folder.
#include "Oru/Quellan/Infrastructure/Logs/CompressedLogs.h"

#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Files/IDirectory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"
#include "Oru/Wy/Qt/Core/Files/IFileFactory.h"
#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

#include <QString>
#include <QStringList>

namespace Oru::Quellan::Infrastructure {

namespace {

// Applied to two waits in turn, one for the start and one for the end of tar, so a child that
// starts late still gets the full ten seconds to finish.
constexpr int TarTimeoutMs = 10000;

// The explicit length carries all bytes over, even past an embedded null character.
QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

CompressedLogs::CompressedLogs(Oru::Wy::Qt::Core::IFileFactory& files,
                               Oru::Wy::Qt::Core::IDirectoryFactory& directories,
                               Oru::Wy::Qt::Core::IProcessFactory& processes, Oru::Wy::Core::ILoggerFactory& loggers)
    : _files(files), _directories(directories), _processes(processes), _logger(loggers.Create("CompressedLogs"))
{
}

// `directory` must end in a slash, because the paths below are joined without one: "/a/b/" and "x"
// give the archive "/a/b/x.tar.gz" and the folder "/a/b/x".
void CompressedLogs::Create(const std::string& directory, const std::string& name,
                            const std::function<void()>& callback)
{
    const auto parent = _directories.Create(directory);
    parent->SetCurrent();
    _process = _processes.Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::Log);
    // Relative names: the archive's members begin with `name` + "/".
    _process->SetWorkingDirectory(FromUtf8(parent->Path()));
    const std::string archiveName = name + ".tar.gz";
    ORU_LOG_DEBUG(_logger, "Start logs compression of " << archiveName);
    _process->Start("tar", {"czf", FromUtf8(archiveName), FromUtf8(name)});
    // Starts as true so that a tar which never started counts as ended: nothing reads the folder
    // then, and it can be removed.
    bool ended = true;
    bool packed = false;
    if (_process->WaitForStarted(TarTimeoutMs)) {
        ended = _process->WaitForFinished(TarTimeoutMs);
        if (!ended) {
            // Its archive would be cut short; the folder stays until tar has ended.
            _process->Stop();
            ended = !_process->IsRunning();
        } else {
            // A non-zero exit counts as not packed even when an archive file exists, so that file
            // is removed below.
            packed = _process->ExitCode() == 0;
        }
    }
    ORU_LOG_DEBUG(_logger, "Logs compressed");
    if (!packed) {
        ORU_LOG_WARNING(_logger, "Logs archive " << archiveName << " not made");
        static_cast<void>(_files.Create(directory + archiveName, false)->Remove());
    }
    if (ended)
        static_cast<void>(_directories.Create(directory + name)->RemoveRecursively());
    // Runs before Create returns and whatever the outcome; the caller learns of a failure from the
    // missing archive file.
    callback();
}

} // namespace Oru::Quellan::Infrastructure
