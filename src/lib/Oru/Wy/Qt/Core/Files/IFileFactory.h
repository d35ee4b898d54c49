// The interface of the factory of whole binary files.
#pragma once

#include <memory>
#include <string>

namespace Oru::Wy::Qt::Core {

class IFile;

class IFileFactory
{
public:
    virtual ~IFileFactory() = default;

    virtual std::shared_ptr<IFile> Create(const std::string& path, bool sync) = 0;
};

} // namespace Oru::Wy::Qt::Core
