// The factory of whole binary files on the real file system.
#include "Oru/Wy/Qt/Core/Files/FileFactory.h"

#include "Oru/Wy/Qt/Core/Files/File.h"

namespace Oru::Wy::Qt::Core {

std::shared_ptr<IFile> FileFactory::Create(const std::string& path, bool sync)
{
    return std::make_shared<File>(path, sync);
}

} // namespace Oru::Wy::Qt::Core
