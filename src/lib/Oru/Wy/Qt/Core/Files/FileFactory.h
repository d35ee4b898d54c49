// The factory of whole binary files on the real file system.
#pragma once

#include "Oru/Wy/Qt/Core/Files/IFileFactory.h"

namespace Oru::Wy::Qt::Core {

class FileFactory : public IFileFactory
{
public:
    // A new File for each call; the path is not checked.
    std::shared_ptr<IFile> Create(const std::string& path, bool sync) override;
};

} // namespace Oru::Wy::Qt::Core
