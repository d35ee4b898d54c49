// A gzip tar archive unpacked by zcat and tar into a private staging folder, checked there and moved into place, and its factory.
#include "Oru/Brelo/Infra/Packages/TarFile.h"

#include "Oru/Brelo/Infra/Packages/StagedTree.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace Oru::Brelo {

// The archive is decompressed once: tee hands the stream to tar, which unpacks it
// into the staging folder, and through a FIFO to a second tar, which lists every
// member name as stored (the unpacking tar strips a leading "/" and skips ".."
// members, which must refuse the whole archive instead). tar's listing escapes line
// breaks in names, so each line is one member. zcat killed by SIGPIPE (status 141)
// only means that both tars stopped reading after the archive's end. The exit status
// is the name check's, then zcat's, the listing's and the unpacking's.
const QString TarFile::Script = QStringLiteral(
    "s=$2\n"
    "mkfifo \"$s/stream\" || exit 1\n"
    "tar -tf - < \"$s/stream\" > \"$s/members\" &\n"
    "lister=$!\n"
    "{ zcat -- \"$1\"; echo $? > \"$s/zcat\"; } | tee -- \"$s/stream\" | tar -xf - -C \"$s/root\"\n"
    "extracted=$?\n"
    "wait \"$lister\"\n"
    "listed=$?\n"
    "if grep -E -q -e '^/' -e '(^|/)\\.\\.(/|$)' \"$s/members\"; then\n"
    "  echo \"Refused $1: a member is absolute or leaves the folder\" >&2\n"
    "  exit 2\n"
    "fi\n"
    "read unpacked < \"$s/zcat\"\n"
    "if [ \"$unpacked\" -ne 0 ] && { [ \"$unpacked\" -ne 141 ] || [ \"$listed\" -ne 0 ] || [ \"$extracted\" -ne 0 ]; }; then\n"
    "  exit 1\n"
    "fi\n"
    "[ \"$listed\" -eq 0 ] || exit \"$listed\"\n"
    "exit \"$extracted\"\n");

const char* const TarFile::StagingPrefix = ".brelo-staging-";

namespace {

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

TarFile::TarFile(Oru::Wy::Qt::Core::IProcessFactory& processFactory, const QString& path,
                 std::shared_ptr<Oru::Wy::Core::ILogger> logger)
    : _process(processFactory.Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::Log)), _path(path),
      _logger(std::move(logger))
{
}

bool TarFile::ExtractTo(const QString& folder)
{
    // An empty folder would mean the current one.
    if (folder.isEmpty())
        return false;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::absolute(Utf8(folder), error);
    struct stat status {};
    if (error || ::stat(target.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    // Private to the running user (mkdtemp makes it 0700), on the target's file system.
    std::string staging = (target / StagingPrefix).string() + "XXXXXX";
    if (::mkdtemp(staging.data()) == nullptr) {
        Report("Impossible to create a staging folder in " + target.string() + " : " + std::strerror(errno));
        return false;
    }
    const std::string root = staging + "/root";
    bool extracted = ::mkdir(root.c_str(), 0700) == 0;
    if (extracted) {
        _process->SetWorkingDirectory(QString::fromStdString(target.string()));
        // The paths reach the shell as positional parameters, never inside the text.
        extracted = _process->Execute(QStringLiteral("sh"),
                                      {QStringLiteral("-c"), Script, QStringLiteral("brelo-tar"), _path,
                                       QString::fromStdString(staging)},
                                      -1, std::string()) == 0;
    }
    if (extracted) {
        const StagedTree tree(Utf8(_path), root, target.string(),
                              std::filesystem::path(staging).filename().string());
        std::string problem;
        if (!tree.Check(problem) || !tree.Move(problem)) {
            Report(problem);
            extracted = false;
        }
    }
    // What was refused (device nodes too) goes with the staging folder; links are removed, not followed.
    std::filesystem::remove_all(staging, error);
    return extracted;
}

void TarFile::Report(const std::string& text) const
{
    ORU_LOG_ERROR(_logger, text);
    std::cerr << text << "\n";
    std::cerr.flush();
}

TarFileFactory::TarFileFactory(Oru::Wy::Qt::Core::IProcessFactory& processFactory) : _processFactory(processFactory)
{
}

TarFileFactory::TarFileFactory(Oru::Wy::Qt::Core::IProcessFactory& processFactory,
                               Oru::Wy::Core::ILoggerFactory& loggerFactory)
    : _processFactory(processFactory), _logger(loggerFactory.Create("TarFile"))
{
}

std::shared_ptr<ITarFile> TarFileFactory::Create(const QString& path)
{
    return std::make_shared<TarFile>(_processFactory, path, _logger);
}

} // namespace Oru::Brelo
