// The core files of the system's own programs in the crash folder.
#include "Oru/Quellan/Infrastructure/Logs/LocalDumps.h"

#include "Oru/Quellan/Infrastructure/Logs/RegularFiles.h"
#include "Oru/Wy/Qt/Core/Files/IDirectory.h"
#include "Oru/Wy/Qt/Core/Files/IDirectoryFactory.h"
#include "Oru/Wy/Qt/Core/Files/IFile.h"

namespace Oru::Quellan::Infrastructure {

namespace {

// Tested in this order, case-sensitive.
constexpr const char* DumpPrefixes[] = {"core-Oru.PmxWyn.", "core-brelo", "core-manual-Oru.PmxWyn."};

// Searching backwards from position 0 can match only at the very start, so this is a prefix test:
// "core-brelo.12" passes and "old-core-brelo" does not.
bool IsDumpName(const std::string& name)
{
    for (const char* prefix : DumpPrefixes)
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

} // namespace

LocalDumps::LocalDumps(Oru::Wy::Qt::Core::IDirectoryFactory& directories, const std::string& folder)
    : _dumpFolder(directories.Create(folder))
{
}

// Drops links and other non-regular entries first, then tests the names, and keeps the order of
// the folder's listing.
ApplicationFiles::Files LocalDumps::GetFiles(const std::shared_ptr<Oru::Wy::Qt::Core::IDirectory>& folder) const
{
    ApplicationFiles::Files selected;
    for (const auto& file : RegularFilesOnly(folder->Files()))
        if (IsDumpName(file->Name()))
            selected.push_back(file);
    return selected;
}

void LocalDumps::Extract(const ApplicationFilesCallback& callback)
{
    ApplicationFilesList list;
    const auto files = GetFiles(_dumpFolder);
    // Without a matching file no entry is made, so the receiver sees an empty list rather than an
    // entry with no files. The list is local to this call, so a receiver that wants it later must
    // copy it.
    if (!files.empty())
        list.push_back(std::make_shared<ApplicationFiles>(_dumpFolder->Name(), files));
    callback(list);
}

} // namespace Oru::Quellan::Infrastructure
