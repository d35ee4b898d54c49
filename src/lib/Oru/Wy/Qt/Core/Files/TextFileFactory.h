// The factory of whole text files on the real file system.
#pragma once

#include "Oru/Wy/Qt/Core/Files/ITextFileFactory.h"

namespace Oru::Wy::Qt::Core {

class TextFileFactory : public ITextFileFactory
{
public:
    // A new TextFile for each call; the path is not checked.
    std::shared_ptr<ITextFile> Create(const std::string& path) override;
};

} // namespace Oru::Wy::Qt::Core
