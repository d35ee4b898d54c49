// The reading side of the update-progress file.
#include "Oru/Quellan/Infrastructure/ProgressUpdate.h"

#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Files/IFileWatcher.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Oru::Quellan::Infrastructure {

namespace {

constexpr char InitialText[] = "progress\n";
// Another program may plant an entry again between the removal and the creation.
constexpr int CreationAttempts = 3;

void Fail(const std::string& path, const std::string& reason)
{
    throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Impossible to create file : " + path + " : " + reason);
}

// Whatever stood at `path` is replaced by a new regular file holding InitialText.
void CreateProgressFile(const std::string& path)
{
    int fd = -1;
    std::string problem;
    for (int attempt = 0; attempt < CreationAttempts && fd < 0; ++attempt) {
        if (unlink(path.c_str()) != 0 && errno != ENOENT)
            Fail(path, std::strerror(errno));
        fd = Oru::Wy::Qt::Core::OpenRegularFile(path, O_WRONLY | O_CREAT | O_EXCL, 0644,
                                                Oru::Wy::Qt::Core::FileAccess::Any, &problem);
    }
    if (fd < 0)
        Fail(path, problem);
    // The mode stays 0644 whatever the process's umask.
    int error = fchmod(fd, 0644) == 0 ? 0 : errno;
    const std::size_t size = sizeof InitialText - 1;
    std::size_t written = 0;
    while (error == 0 && written < size) {
        const ssize_t count = ::write(fd, InitialText + written, size - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            error = count < 0 ? errno : EIO;
        else
            written += static_cast<std::size_t>(count);
    }
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        Fail(path, std::strerror(error));
}

// The whole content; false with the reason when the file is no regular file or cannot be read.
bool ReadRegularFile(const std::string& path, std::string& text, std::string& problem)
{
    const int fd =
        Oru::Wy::Qt::Core::OpenRegularFile(path, O_RDONLY, 0, Oru::Wy::Qt::Core::FileAccess::Any, &problem);
    if (fd < 0)
        return false;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            problem = "Impossible to read data from file : " + path + " : " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (count == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    close(fd);
    return true;
}

} // namespace

ProgressUpdate::ProgressUpdate(Oru::Wy::Qt::Core::IFileWatcherFactory& watchers,
                               Oru::Wy::Core::ILoggerFactory& loggers, const std::string& path)
    : _logger(loggers.Create("ProgressUpdate"))
{
    CreateProgressFile(path);
    // Made after the write, so that the write itself is not reported.
    _watcher = watchers.Create(path);
    connect(_watcher.get(), &Oru::Wy::Qt::Core::IFileWatcher::FileChanged, this, &ProgressUpdate::OnProgressUpdated);
}

void ProgressUpdate::OnProgressUpdated()
{
    const std::string& path = _watcher->GetFilePath();
    std::string text;
    std::string problem;
    if (!ReadRegularFile(path, text, problem)) {
        ORU_LOG_WARNING(_logger, "Progress not read: " << problem);
        return;
    }
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    emit Progress(text);
}

} // namespace Oru::Quellan::Infrastructure
