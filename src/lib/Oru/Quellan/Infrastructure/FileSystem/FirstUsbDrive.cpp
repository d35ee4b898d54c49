// The folder of the first USB drive mounted under the media folder, with a room check before writes.
#include "Oru/Quellan/Infrastructure/FileSystem/FirstUsbDrive.h"

#include "Oru/Quellan/Domain/QuellanException.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"
#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace Oru::Quellan::Infrastructure {

namespace {

// Bounds the wait for a child's start only; its end is never waited for.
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

// Forces the data of `path` to its device; false when it cannot be opened or synced.
bool SyncPath(const QString& path, int flags)
{
    const int fd = open(path.toUtf8().constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && synced;
}

} // namespace

std::int64_t FirstUsbDrive::StorageFreeBytes(const QString& path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady() || storage.isReadOnly())
        return 0;
    return storage.bytesAvailable();
}

FirstUsbDrive::FirstUsbDrive(Oru::Wy::Qt::Core::IFileFactory& files, Oru::Wy::Core::ILoggerFactory& loggers,
                             Oru::Wy::Qt::Core::IProcessFactory& processes, const std::string& mediaFolder,
                             FreeBytes freeBytes)
    : Directory(files, loggers, processes, true), _logger(loggers.Create("Directory")), _processes(processes),
      _mediaFolder(FromUtf8(mediaFolder)), _freeBytes(std::move(freeBytes))
{
}

std::int64_t FirstUsbDrive::AvailableSize(const QDir& folder) const
{
    if (folder.isRelative())
        return 0;
    const QFileInfo info(folder.absolutePath());
    if (!info.isDir() || !info.isReadable())
        return 0;
    return _freeBytes(info.absoluteFilePath());
}

bool FirstUsbDrive::Available(const QDir& folder, std::int64_t required) const
{
    return AvailableSize(folder) >= required;
}

QDir FirstUsbDrive::GetDrive(std::int64_t required)
{
    const QDir media(_mediaFolder);
    // Hidden entries are left out (no QDir::Hidden); the listing order is the file system's.
    const QStringList names = media.entryList(QDir::Dirs | QDir::Writable | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        // Case-sensitive: only the SD card's own mount point is skipped.
        if (name == QLatin1String("sdcard"))
            continue;
        const QDir candidate(media.absoluteFilePath(name));
        if (Available(candidate, required))
            return candidate;
    }
    return QDir();
}

bool FirstUsbDrive::HasSelection() const
{
    return !_directory.isRelative();
}

QDir FirstUsbDrive::Selected() const
{
    return HasSelection() ? QDir(_directory.absolutePath()) : QDir();
}

void FirstUsbDrive::Select(const QDir& drive)
{
    // A default QDir is relative: the base then has no path.
    _directory = drive.isRelative() ? QDir() : QDir(drive.absolutePath());
}

bool FirstUsbDrive::Available(std::int64_t required)
{
    if (HasSelection() && Available(Selected(), required))
        return true;
    Select(GetDrive(required));
    return HasSelection();
}

void FirstUsbDrive::CheckAvailable(std::int64_t required)
{
    if (Available(required))
        return;
    const QDir first = GetDrive(0);
    const std::int64_t free = AvailableSize(first);
    if (free == 0)
        throw Oru::Quellan::Domain::QuellanException(ORU_SOURCE_INFO, "No usb drive", 0);
    throw Oru::Quellan::Domain::QuellanException(ORU_SOURCE_INFO,
                                                 "Not enough space on usb drive " + Utf8(first.dirName()) + " " +
                                                     std::to_string(free) + "<" + std::to_string(required),
                                                 0);
}

bool FirstUsbDrive::IsValid()
{
    const QDir first = GetDrive(0);
    if (first.isRelative())
        return false;
    return QFileInfo(first.absolutePath()).isDir();
}

std::string FirstUsbDrive::Path()
{
    return IsValid() ? Utf8(GetDrive(0).absolutePath()) : std::string();
}

void FirstUsbDrive::WriteFile(const std::string& name, const QByteArray& content)
{
    CheckAvailable(content.size());
    Directory::WriteFile(name, content);
}

void FirstUsbDrive::Move(const std::string& from, const std::string& to, const std::function<void(bool)>& callback)
{
    const QFileInfo source(FromUtf8(from));
    // A relative source would depend on the working folder, and could read as an option.
    if (!source.isAbsolute() || !source.isFile() || !source.isReadable()) {
        ORU_LOG_DEBUG(_logger, "Impossible to read " << from);
        return callback(false);
    }
    const std::int64_t size = source.size();
    if (!Available(size)) {
        ORU_LOG_DEBUG(_logger, "Not usb drive with " << size << " free bytes.");
        return callback(false);
    }
    // Onto the drive that has the room, which need not be the first one.
    const QString target = Selected().absoluteFilePath(FromUtf8(to));
    const auto logger = _logger;
    Run(_moveProcess, QStringLiteral("mv"), {QStringLiteral("-f"), source.absoluteFilePath(), target},
        [logger, callback](bool moved) {
            if (!moved)
                ORU_LOG_DEBUG(logger, "Impossible to move extracted archive to USB device.");
            callback(moved);
        });
}

void FirstUsbDrive::Copy(const std::vector<std::shared_ptr<Oru::Wy::Qt::Core::IFile>>& files,
                         const std::function<void(bool)>& done)
{
    std::int64_t required = 0;
    for (const auto& file : files)
        required += file->Size();
    CheckAvailable(required);
    const QDir drive = Selected();
    // Links named here are copied as links, never as what they point to.
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("-P")};
    QStringList targets;
    for (const auto& file : files) {
        arguments.append(FromUtf8(file->FilePath()));
        targets.append(drive.absoluteFilePath(FromUtf8(file->Name())));
    }
    const QString folder = drive.absolutePath();
    arguments.append(folder);
    const auto logger = _logger;
    Run(_copyProcess, QStringLiteral("cp"), arguments, [logger, done, targets, folder](bool copied) {
        // The drive may be pulled out as soon as the user is told: the data goes to the device first.
        bool synced = copied;
        for (const QString& target : targets)
            synced = synced && SyncPath(target, O_RDONLY);
        synced = synced && SyncPath(folder, O_RDONLY | O_DIRECTORY);
        if (copied && !synced)
            ORU_LOG_WARNING(logger, "Copy onto " << Utf8(folder) << " not synced to the device");
        done(synced);
    });
}

void FirstUsbDrive::Run(std::shared_ptr<Oru::Wy::Qt::Core::IProcess>& slot, const QString& program,
                        const QStringList& arguments, const std::function<void(bool)>& done)
{
    const auto completion = std::make_shared<std::function<void(bool)>>(done);
    // Without time-out: the registry keeps a long copy alive until its child ends.
    const auto process = _processes.Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::None, QString(), false);
    slot = process;
    // Refers to nothing of this object, which may be gone when the child ends.
    QObject::connect(process.get(), &Oru::Wy::Qt::Core::IProcess::Finished,
                     [completion](int exitCode) { Complete(completion, exitCode == 0); });
    process->Start(program, arguments);
    // A child that cannot start never finishes.
    if (!process->WaitForStarted(StartWaitMs))
        QTimer::singleShot(0, [completion] { Complete(completion, false); });
}

} // namespace Oru::Quellan::Infrastructure
