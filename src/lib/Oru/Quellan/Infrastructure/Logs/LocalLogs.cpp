// The log files under the panel's log folder, one entry per folder of the log tree.
#include "Oru/Quellan/Infrastructure/Logs/LocalLogs.h"

#include "Oru/Quellan/Infrastructure/Logs/RegularFiles.h"
#include "Oru/Wy/Qt/Core/Files/IDirectory.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"

namespace Oru::Quellan::Infrastructure {

// Collects the log files of a folder tree and hands them to a callback as one list. Extract takes
// the top folder's own files first, then lets Walk visit the folders below, and GetFiles applies
// the same selection to both. Nothing is cached between calls.
LocalLogs::LocalLogs(const std::shared_ptr<Oru::Wy::Qt::Core::IDirectory>& logFolder) : _logFolder(logFolder) {}

ApplicationFiles::Files LocalLogs::GetFiles(const std::shared_ptr<Oru::Wy::Qt::Core::IDirectory>& folder) const
{
    ApplicationFiles::Files selected;
    for (const auto& file : RegularFilesOnly(folder->Files())) {
        // Exact and case-sensitive: "1.tar.gz" and "ZIP" are kept.
        const std::string extension = file->Extension();
        if (extension != "tar.gz" && extension != "zip")
            selected.push_back(file);
    }
    return selected;
}

void LocalLogs::Extract(const ApplicationFilesCallback& callback)
{
    ApplicationFilesList list;
    const auto ownFiles = GetFiles(_logFolder);
    // The top folder is left out when nothing in it was selected, unlike the folders below, which
    // are listed even when empty.
    if (!ownFiles.empty())
        list.push_back(std::make_shared<ApplicationFiles>(_logFolder->Name() + ApplicationId(), ownFiles));
    // The file visitor does nothing because GetFiles lists each folder itself. The folder visitor
    // fills the local list by reference, so Walk must be done with it before Extract returns.
    _logFolder->Walk([](const std::shared_ptr<Oru::Wy::Qt::Core::IFile>&) {},
                     [this, &list](const std::shared_ptr<Oru::Wy::Qt::Core::IDirectory>& folder) {
                         const auto files = GetFiles(folder);
                         const std::string name = folder->Name();
                         // These names stand for a folder itself and its parent, not for a folder
                         // of the log tree.
                         if (name == "." || name == "..")
                             return;
                         list.push_back(std::make_shared<ApplicationFiles>(name + ApplicationId(), files));
                     });
    callback(list);
}

std::string LocalLogs::ApplicationId() const
{
    return std::string();
}

} // namespace Oru::Quellan::Infrastructure
