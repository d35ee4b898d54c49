// A directory bound to one absolute path, copying and moving through cp and mv children.
#include "Oru/Wy/Qt/Core/Files/Directory.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"
#include "Oru/Wy/Qt/Core/Files/IFileFactory.h"
#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <utility>

namespace Oru::Wy::Qt::Core {

namespace {

// Bounds the wait for the child's start only; its end is never waited for.
constexpr int StartWaitMs = 30000;

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The callback of one copy or move, called at most once, then dropped.
using Completion = std::shared_ptr<std::function<void(bool)>>;

void Complete(const Completion& completion, bool passed)
{
    if (!*completion)
        return;
    const std::function<void(bool)> done = std::move(*completion);
    *completion = nullptr;
    done(passed);
}

// From the event loop, as a child's end would come.
void CompleteLater(const Completion& completion, bool passed)
{
    QTimer::singleShot(0, [completion, passed] { Complete(completion, passed); });
}

// Without a path the target would be the current directory: no child runs.
void Refuse(const std::function<void(bool)>& done)
{
    CompleteLater(std::make_shared<std::function<void(bool)>>(done), false);
}

} // namespace

Directory::Directory(IFileFactory& fileFactory, Wy::Core::ILoggerFactory& loggerFactory,
                     IProcessFactory& processFactory, bool sync)
    : _logger(loggerFactory.Create("Directory")), _fileFactory(fileFactory), _loggerFactory(loggerFactory),
      _processFactory(processFactory), _sync(sync)
{
}

Directory::Directory(IFileFactory& fileFactory, Wy::Core::ILoggerFactory& loggerFactory,
                     IProcessFactory& processFactory, const std::string& path, bool sync)
    : Directory(fileFactory, loggerFactory, processFactory, sync)
{
    // A directory that cannot be created shows as not valid.
    if (SetPath(path) && !_directory.exists())
        static_cast<void>(QDir().mkpath(_directory.absolutePath()));
}

Directory::Directory(IFileFactory& fileFactory, Wy::Core::ILoggerFactory& loggerFactory,
                     IProcessFactory& processFactory, const std::string& path, const std::string& link, bool sync)
    : Directory(fileFactory, loggerFactory, processFactory, sync)
{
    CreateLink(path, link);
}

bool Directory::SetPath(const std::string& path)
{
    if (path.empty())
        return false;
    _directory.setPath(FromUtf8(path));
    PRECONDITION(_directory.isAbsolute(), "path must be absolute " + path);
    return true;
}

void Directory::CreateLink(const std::string& path, const std::string& link)
{
    if (!SetPath(path))
        return;
    const QString target = _directory.absolutePath();
    const QFileInfo existing(target);
    // An existing link is kept, wherever it points.
    if (existing.exists() && existing.isSymLink())
        return;
    const QFileInfo source(FromUtf8(link));
    PRECONDITION(source.isAbsolute(), "link must be absolute " + path);
    PRECONDITION(source.exists(), "link must exist " + path);
    if (existing.exists()) {
        static_cast<void>(QDir(target).removeRecursively());
        static_cast<void>(QFile::remove(target));
    }
    // A link that cannot be made is not reported.
    static_cast<void>(QFile::link(source.absoluteFilePath(), target));
}

bool Directory::HasPath() const
{
    return !_directory.isRelative();
}

bool Directory::IsValid()
{
    const std::string path = Path();
    if (path.empty())
        return false;
    const QFileInfo info(FromUtf8(path));
    return info.isDir() && info.isReadable();
}

std::vector<std::shared_ptr<IFile>> Directory::Files()
{
    return ListFiles({});
}

std::vector<std::shared_ptr<IFile>> Directory::Files(const std::string& filter)
{
    if (filter.empty() || filter == "*")
        return Files();
    return ListFiles({FromUtf8(filter)});
}

std::vector<std::shared_ptr<IFile>> Directory::ListFiles(const QStringList& nameFilters)
{
    std::vector<std::shared_ptr<IFile>> files;
    // Without a path the current directory is not taken for this one.
    if (!HasPath())
        return files;
    const QDir directory(_directory.absolutePath());
    // Without QDir::System, special files and dangling links are left out; without
    // QDir::Hidden, names beginning with a dot. Name filters ignore case.
    const QFileInfoList entries = directory.entryInfoList(nameFilters, QDir::Files, QDir::Name | QDir::IgnoreCase);
    files.reserve(static_cast<std::size_t>(entries.size()));
    for (const QFileInfo& entry : entries)
        files.push_back(_fileFactory.Create(Utf8(directory.absoluteFilePath(entry.fileName())), false));
    return files;
}

std::vector<std::shared_ptr<IDirectory>> Directory::SubDirectories()
{
    std::vector<std::shared_ptr<IDirectory>> directories;
    if (!HasPath())
        return directories;
    // Links are neither listed nor entered (no FollowSymlinks), hidden directories neither.
    QDirIterator iterator(_directory.absolutePath(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                          QDirIterator::Subdirectories);
    while (iterator.hasNext()) {
        const QString path = iterator.next();
        directories.push_back(std::make_shared<Directory>(_fileFactory, _loggerFactory, _processFactory,
                                                          Utf8(QFileInfo(path).absoluteFilePath()), false));
    }
    return directories;
}

void Directory::Walk(std::function<void(const std::shared_ptr<IFile>&)> onFile,
                     std::function<void(const std::shared_ptr<IDirectory>&)> onDirectory)
{
    for (const auto& directory : SubDirectories()) {
        onDirectory(directory);
        for (const auto& file : directory->Files())
            onFile(file);
    }
    for (const auto& file : Files())
        onFile(file);
}

void Directory::WriteFile(const std::string& filename, const QByteArray& data)
{
    PRECONDITION(!filename.empty(), "Directory::WriteFile filename is empty");
    PRECONDITION(IsValid(), "Directory must be valid");
    const std::string path = filename.front() == '/' ? filename : Utf8(_directory.absolutePath()) + "/" + filename;
    const auto file = _fileFactory.Create(path, _sync);
    ORU_LOG_TRACE(_logger, "Write content to path " << path);
    file->Write(data);
}

void Directory::Move(const std::string& from, const std::string& to, const std::function<void(bool)>& done)
{
    const QFileInfo source(FromUtf8(from));
    PRECONDITION(source.isAbsolute(), "source must be absolute " + from);
    const std::string path = Path();
    if (path.empty())
        return Refuse(done);
    Run(_moveProcess, QStringLiteral("mv"), {QStringLiteral("-f"), FromUtf8(from), FromUtf8(path + "/" + to)},
        done);
}

void Directory::Copy(const std::vector<std::shared_ptr<IFile>>& files, const std::function<void(bool)>& done)
{
    const std::string path = Path();
    if (path.empty())
        return Refuse(done);
    // -P: a link named in the list is copied as a link, never as the file it points to.
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("-P")};
    for (const auto& file : files)
        arguments.append(FromUtf8(file->FilePath()));
    arguments.append(FromUtf8(path));
    Run(_copyProcess, QStringLiteral("cp"), arguments, done);
}

void Directory::Copy(const std::shared_ptr<IDirectory>& source, const std::function<void(bool)>& done)
{
    const std::string path = Path();
    if (path.empty())
        return Refuse(done);
    Run(_copyProcess, QStringLiteral("cp"), {QStringLiteral("-rf"), FromUtf8(source->Path()), FromUtf8(path)},
        done);
}

void Directory::Run(std::shared_ptr<IProcess>& slot, const QString& program, const QStringList& arguments,
                    const std::function<void(bool)>& done)
{
    const auto completion = std::make_shared<std::function<void(bool)>>(done);
    // Without time-out: the registry keeps a long copy alive until its child ends.
    const auto process = _processFactory.Create(ProcessForwardOutputMode::None, QString(), false);
    slot = process;
    // Refers to nothing of this object, which may be gone when the child ends.
    QObject::connect(process.get(), &IProcess::Finished,
                     [completion](int exitCode) { Complete(completion, exitCode == 0); });
    process->Start(program, arguments);
    // A child that cannot start never finishes.
    if (!process->WaitForStarted(StartWaitMs))
        CompleteLater(completion, false);
}

void Directory::SetCurrent()
{
    if (HasPath())
        static_cast<void>(QDir::setCurrent(_directory.absolutePath()));
}

bool Directory::RemoveRecursively()
{
    return HasPath() && _directory.removeRecursively();
}

std::string Directory::Name()
{
    return HasPath() ? Utf8(_directory.dirName()) : std::string();
}

std::string Directory::Path()
{
    return HasPath() ? Utf8(_directory.absolutePath()) : std::string();
}

} // namespace Oru::Wy::Qt::Core
