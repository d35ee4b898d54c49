// The lock that keeps two package-tool runs from sharing the working and download folders.
#pragma once

#include <memory>
#include <string>

namespace Oru::Wy::Core {
class ILogger;
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Brelo {

// An exclusive flock on a file in the package tool's private folder, held from
// Acquire until destruction. A second run waits for the first.
class RunLock
{
public:
    explicit RunLock(Oru::Wy::Core::ILoggerFactory& loggerFactory, std::string path = "/tmp/brelo/lock");
    ~RunLock();

    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Blocks until the lock is held; logs "Waiting for another brelo run" once at
    // Info when another run holds it. False after an Error line when the folder is
    // not private or the file cannot be opened or locked.
    bool Acquire();
    bool IsHeld() const;
    // Why the last Acquire failed; empty while none did.
    const std::string& Problem() const;

private:
    // Takes the opened lock file's flock, waiting for another run.
    bool Lock(int fd);

    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    const std::string _path;
    std::string _problem;
    int _fd = -1;
};

} // namespace Oru::Brelo
