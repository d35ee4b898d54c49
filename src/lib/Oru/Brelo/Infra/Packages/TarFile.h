// A gzip tar archive unpacked by zcat and tar into a private staging folder, checked there and moved into place, and its factory.
#pragma once

#include "Oru/Brelo/Infra/Packages/ITarFile.h"

#include <memory>
#include <string>

namespace Oru::Wy::Core {
class ILogger;
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {
class IProcess;
class IProcessFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

// The archive is decompressed once, as a stream (never into a temporary copy), and
// unpacked into a fresh private staging folder inside the target folder, on the
// target's file system. Nothing reaches the target folder when a member is absolute
// or has a ".." component, is a device node, a FIFO or a socket, or would pass
// through a link (or a file) that the target folder already holds; set-ID bits are
// cleared. Then the staged entries are moved into place without following links. The
// staging folder is removed in every case. tar's messages go to the process log; a
// refusal goes to standard error and the "TarFile" log at Error.
class TarFile : public ITarFile
{
public:
    TarFile(Oru::Wy::Qt::Core::IProcessFactory& processFactory, const QString& path,
            std::shared_ptr<Oru::Wy::Core::ILogger> logger = nullptr);

    // Blocks without a time-out until tar ends; false for a missing folder.
    bool ExtractTo(const QString& folder) override;

    // The shell text of the unpacking and of the name check; its parameters are the
    // archive path and the staging folder, which holds the folder "root" to unpack into.
    static const QString Script;
    // The name of the staging folder in the target folder: this prefix and six random characters.
    static const char* const StagingPrefix;

private:
    void Report(const std::string& text) const;

    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> _process;
    const QString _path;
    const std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
};

class TarFileFactory : public ITarFileFactory
{
public:
    explicit TarFileFactory(Oru::Wy::Qt::Core::IProcessFactory& processFactory);
    // With the "TarFile" logger for the refusals.
    TarFileFactory(Oru::Wy::Qt::Core::IProcessFactory& processFactory, Oru::Wy::Core::ILoggerFactory& loggerFactory);

    std::shared_ptr<ITarFile> Create(const QString& path) override;

private:
    Oru::Wy::Qt::Core::IProcessFactory& _processFactory;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
};

} // namespace Oru::Brelo
