// The folder of the first USB drive mounted under the media folder, with a room check before writes.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Qt/Core/Files/Directory.h"

#include <QDir>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Oru::Wy::Qt::Core {
class IProcess;
}

namespace Oru::Quellan::Infrastructure {

// The drive of the Directory base is the one selected by the last room check; IsValid and
// Path look for the first drive afresh on every call. Writes are synced to the device.
// Qt main thread only; the callbacks of Move and Copy run there from its event loop, also
// after the object died.
class FirstUsbDrive : public Oru::Wy::Qt::Core::Directory
{
public:
    // The bytes that the launcher's user may still write on the volume holding `path`.
    using FreeBytes = std::function<std::int64_t(const QString& path)>;

    // The volume's available bytes, 0 when it is not ready or read-only.
    static std::int64_t StorageFreeBytes(const QString& path);

    // The factories must outlive the object; no input or output yet, no drive selected.
    FirstUsbDrive(Oru::Wy::Qt::Core::IFileFactory& files, Oru::Wy::Core::ILoggerFactory& loggers,
                  Oru::Wy::Qt::Core::IProcessFactory& processes, const std::string& mediaFolder = "/media/",
                  FreeBytes freeBytes = StorageFreeBytes);

    // True when a first drive exists.
    bool IsValid() override;
    // Throws QuellanException when no drive has room for `content`; nothing is written then.
    void WriteFile(const std::string& name, const QByteArray& content) override;
    // Moves `from` onto the drive that has room for it; `callback` hears once whether it worked.
    void Move(const std::string& from, const std::string& to, const std::function<void(bool)>& callback) override;
    // Copies the files onto the drive that has room for all of them and syncs them there;
    // throws QuellanException, before anything starts, when no drive has room.
    void Copy(const std::vector<std::shared_ptr<Oru::Wy::Qt::Core::IFile>>& files,
              const std::function<void(bool)>& done) override;
    using Directory::Copy;
    // The first drive's path without a trailing slash, or "" without one.
    std::string Path() override;

    // The first candidate under the media folder with room for `required` bytes, or a
    // folder without a path.
    QDir GetDrive(std::int64_t required);
    // Keeps the selected drive when it has room, otherwise selects GetDrive(required);
    // true when a drive is selected afterwards.
    bool Available(std::int64_t required);
    // Available(required), or QuellanException "No usb drive" / "Not enough space on usb drive …".
    void CheckAvailable(std::int64_t required);
    // 0 for a folder without a path, a missing or unreadable one.
    std::int64_t AvailableSize(const QDir& folder) const;
    bool Available(const QDir& folder, std::int64_t required) const;

private:
    bool HasSelection() const;
    QDir Selected() const;
    // Binds the base to `drive`, or unbinds it when `drive` has no path.
    void Select(const QDir& drive);
    // Runs `program` in a child kept in `slot`; `done` hears whether it exited with 0.
    void Run(std::shared_ptr<Oru::Wy::Qt::Core::IProcess>& slot, const QString& program,
             const QStringList& arguments, const std::function<void(bool)>& done);

    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    Oru::Wy::Qt::Core::IProcessFactory& _processes;
    const QString _mediaFolder;
    const FreeBytes _freeBytes;
    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> _moveProcess;
    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> _copyProcess;
};

} // namespace Oru::Quellan::Infrastructure
