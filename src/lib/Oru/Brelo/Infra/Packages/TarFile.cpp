// A gzip tar archive unpacked by zcat and tar after a check of its member names, and its factory.
#include "Oru/Brelo/Infra/Packages/TarFile.h"

#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

namespace Oru::Brelo {

// GNU tar strips a leading "/" and skips ".." members only after unpacking the
// others, so the names are checked before the unpacking starts. The archive is
// decompressed once into a private temporary file, which tar lists by seeking
// over the member data and then unpacks, so the check costs no second
// decompression. tar's listing escapes line breaks in names, so each line is one
// member. The exit status is tar's, the last stage.
const QString TarFile::Script = QStringLiteral(
    "plain=$(mktemp) || exit 1\n"
    "trap 'rm -f \"$plain\"' EXIT\n"
    "zcat -- \"$1\" > \"$plain\" || exit 1\n"
    "members=$(tar -tf \"$plain\") || exit $?\n"
    "if printf '%s\\n' \"$members\" | grep -E -q -e '^/' -e '(^|/)\\.\\.(/|$)'; then\n"
    "  echo \"Refused $1: a member is absolute or leaves the folder\" >&2\n"
    "  exit 2\n"
    "fi\n"
    "tar -xvf \"$plain\"\n");

TarFile::TarFile(Oru::Wy::Qt::Core::IProcessFactory& processFactory, const QString& path)
    : _process(processFactory.Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::Log)), _path(path)
{
}

bool TarFile::ExtractTo(const QString& folder)
{
    // An empty folder would mean the current one; a folder that does not exist makes the start fail.
    if (folder.isEmpty())
        return false;
    _process->SetWorkingDirectory(folder);
    // The path reaches the shell as a positional parameter, never inside the text.
    return _process->Execute(QStringLiteral("sh"), {QStringLiteral("-c"), Script, QStringLiteral("brelo-tar"), _path},
                             -1, std::string()) == 0;
}

TarFileFactory::TarFileFactory(Oru::Wy::Qt::Core::IProcessFactory& processFactory) : _processFactory(processFactory)
{
}

std::shared_ptr<ITarFile> TarFileFactory::Create(const QString& path)
{
    return std::make_shared<TarFile>(_processFactory, path);
}

} // namespace Oru::Brelo
