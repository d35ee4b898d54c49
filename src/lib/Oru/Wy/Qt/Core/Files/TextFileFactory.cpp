// The factory of whole text files on the real file system.
#include "Oru/Wy/Qt/Core/Files/TextFileFactory.h"

#include "Oru/Wy/Qt/Core/Files/TextFile.h"

namespace Oru::Wy::Qt::Core {

std::shared_ptr<ITextFile> TextFileFactory::Create(const std::string& path)
{
    return std::make_shared<TextFile>(path);
}

} // namespace Oru::Wy::Qt::Core
