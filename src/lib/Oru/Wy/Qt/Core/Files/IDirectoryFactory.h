// The interface of the factory of directories.
#pragma once

#include <memory>
#include <string>

namespace Oru::Wy::Qt::Core {

class IDirectory;

class IDirectoryFactory
{
public:
    virtual ~IDirectoryFactory() = default;

    // Creates the directory with its missing parents; `path` must be absolute.
    virtual std::shared_ptr<IDirectory> Create(const std::string& path) = 0;
    // Makes `path` a symbolic link to the existing directory `link` unless it is a link already.
    virtual std::shared_ptr<IDirectory> CreateLink(const std::string& path, const std::string& link) = 0;
};

} // namespace Oru::Wy::Qt::Core
