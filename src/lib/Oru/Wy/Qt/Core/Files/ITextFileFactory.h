// The interface of the factory of whole text files.
#pragma once

#include <memory>
#include <string>

namespace Oru::Wy::Qt::Core {

class ITextFile;

class ITextFileFactory
{
public:
    virtual ~ITextFileFactory() = default;

    virtual std::shared_ptr<ITextFile> Create(const std::string& path) = 0;
};

} // namespace Oru::Wy::Qt::Core
