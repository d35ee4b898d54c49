// The core files of the system's own programs in the crash folder.
#pragma once

#include "Oru/Quellan/Infrastructure/Logs/ILocalDumps.h"

#include <string>

namespace Oru::Wy::Qt::Core {
class IDirectory;
class IDirectoryFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Quellan::Infrastructure {

// Reads the folder anew on every call; copies, moves and deletes nothing. Qt main thread.
class LocalDumps : public ILocalDumps
{
public:
    // Makes the folder object (which creates a missing folder); nothing else.
    explicit LocalDumps(Oru::Wy::Qt::Core::IDirectoryFactory& directories, const std::string& folder = "/var/crash/");

    // One entry named after the folder with the selected core files, or none.
    void Extract(const ApplicationFilesCallback& callback) override;

private:
    // Regular files (no link followed) named "core-Oru.PmxWyn.", "core-brelo" or
    // "core-manual-Oru.PmxWyn." followed by anything.
    ApplicationFiles::Files GetFiles(const std::shared_ptr<Oru::Wy::Qt::Core::IDirectory>& folder) const;

    std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> _dumpFolder;
};

} // namespace Oru::Quellan::Infrastructure
