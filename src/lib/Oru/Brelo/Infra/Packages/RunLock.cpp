// The lock that keeps two package-tool runs from sharing the working and download folders.
#include "Oru/Brelo/Infra/Packages/RunLock.h"

#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace Oru::Brelo {

// An flock on an open descriptor is the lock: Acquire ensures the private folder, opens the file
// and passes the descriptor to Lock, which stores it in _fd only once the flock is taken. So _fd
// is also the held state, with -1 for not held, and the destructor closes it to give the lock up.
// A failed attempt leaves _fd at -1 and its reason in _problem.
RunLock::RunLock(Oru::Wy::Core::ILoggerFactory& loggerFactory, std::string path)
    : _logger(loggerFactory.Create("RunLock")), _path(std::move(path))
{
}

RunLock::~RunLock()
{
    if (_fd >= 0)
        close(_fd);
}

bool RunLock::Acquire()
{
    // A second open of the file would carry its own flock and wait for the one this object already
    // holds.
    if (_fd >= 0)
        return true;
    const auto slash = _path.find_last_of('/');
    std::string problem;
    if (slash == std::string::npos) {
        problem = _path + " has no folder";
    } else if (Oru::Wy::Qt::Core::EnsurePrivateDirectory(_path.substr(0, slash), &problem)) {
        const int fd = Oru::Wy::Qt::Core::OpenRegularFile(_path, O_RDWR | O_CREAT, 0600,
                                                          Oru::Wy::Qt::Core::FileAccess::Private, &problem);
        if (fd >= 0)
            return Lock(fd);
    }
    ORU_LOG_ERROR(_logger, "Refused lock " << _path << " : " << problem);
    _problem = problem;
    return false;
}

bool RunLock::Lock(int fd)
{
    // Tried without blocking first, so that the waiting line is logged only when the lock is
    // taken.
    int result = flock(fd, LOCK_EX | LOCK_NB);
    if (result != 0 && errno == EWOULDBLOCK) {
        ORU_LOG_INFO(_logger, "Waiting for another brelo run");
        do
            result = flock(fd, LOCK_EX);
        while (result != 0 && errno == EINTR);
    }
    if (result != 0) {
        // Saved before close, which may change errno.
        const int error = errno;
        close(fd);
        _problem = "Impossible to lock " + _path + " : " + std::strerror(error);
        ORU_LOG_ERROR(_logger, _problem);
        return false;
    }
    _fd = fd;
    _problem.clear();
    return true;
}

bool RunLock::IsHeld() const
{
    return _fd >= 0;
}

const std::string& RunLock::Problem() const
{
    return _problem;
}

} // namespace Oru::Brelo
