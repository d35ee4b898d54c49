// The log files under the panel's log folder, one entry per folder of the log tree.
#pragma once

#include "Oru/Quellan/Infrastructure/Logs/ILocalLogs.h"

namespace Oru::Wy::Qt::Core {
class IDirectory;
}

namespace Oru::Quellan::Infrastructure {

// Reads the folders anew on every call; copies, moves and deletes nothing. Qt main thread.
class LocalLogs : public ILocalLogs
{
public:
    static constexpr char DefaultFolder[] = "/var/log/ORULogs";

    // Shares `logFolder` with the caller; does no input or output.
    explicit LocalLogs(const std::shared_ptr<Oru::Wy::Qt::Core::IDirectory>& logFolder);

    // The log folder's own files first (when it has any), then every folder below it,
    // parents before their children, also those without a selected file.
    void Extract(const ApplicationFilesCallback& callback) override;
    std::string ApplicationId() const override;

private:
    // Regular files (no link followed) whose extension is neither "tar.gz" nor "zip".
    ApplicationFiles::Files GetFiles(const std::shared_ptr<Oru::Wy::Qt::Core::IDirectory>& folder) const;

    std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> _logFolder;
};

} // namespace Oru::Quellan::Infrastructure
