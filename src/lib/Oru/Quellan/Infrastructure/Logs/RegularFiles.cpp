// The files of a listing that are regular files themselves, not links to one.
#include "Oru/Quellan/Infrastructure/Logs/RegularFiles.h"

#include "Oru/Wy/Qt/Core/Files/IFile.h"

#include <sys/stat.h>

namespace Oru::Quellan::Infrastructure {

ApplicationFiles::Files RegularFilesOnly(const ApplicationFiles::Files& files)
{
    ApplicationFiles::Files regular;
    for (const auto& file : files) {
        struct stat status {};
        if (lstat(file->FilePath().c_str(), &status) == 0 && S_ISREG(status.st_mode))
            regular.push_back(file);
    }
    return regular;
}

} // namespace Oru::Quellan::Infrastructure
