// A gzip tar archive unpacked by zcat and tar after a check of its member names, and its factory.
#pragma once

#include "Oru/Brelo/Infra/Packages/ITarFile.h"

namespace Oru::Wy::Qt::Core {
class IProcess;
class IProcessFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

// The archive is listed first; one absolute member or one with a ".." component
// refuses the whole archive before anything is unpacked. The listing, the
// unpacked names and the refusal go to the process log.
class TarFile : public ITarFile
{
public:
    TarFile(Oru::Wy::Qt::Core::IProcessFactory& processFactory, const QString& path);

    // Blocks without a time-out until tar ends; false for a missing folder.
    bool ExtractTo(const QString& folder) override;

    // The shell text of the check and the unpacking; the archive path is its first parameter.
    static const QString Script;

private:
    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> _process;
    const QString _path;
};

class TarFileFactory : public ITarFileFactory
{
public:
    explicit TarFileFactory(Oru::Wy::Qt::Core::IProcessFactory& processFactory);

    std::shared_ptr<ITarFile> Create(const QString& path) override;

private:
    Oru::Wy::Qt::Core::IProcessFactory& _processFactory;
};

} // namespace Oru::Brelo
