// The factory of directories on the real file system.
#pragma once

#include "Oru/Wy/Qt/Core/Files/IDirectoryFactory.h"

namespace Oru::Wy::Core {
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {

class IFileFactory;
class IProcessFactory;

// Its directories write without fsync.
class DirectoryFactory : public IDirectoryFactory
{
public:
    // The factories are kept by reference and must outlive this one and its directories.
    DirectoryFactory(IFileFactory& fileFactory, Wy::Core::ILoggerFactory& loggerFactory,
                     IProcessFactory& processFactory);

    std::shared_ptr<IDirectory> Create(const std::string& path) override;
    std::shared_ptr<IDirectory> CreateLink(const std::string& path, const std::string& link) override;

private:
    IFileFactory& _fileFactory;
    Wy::Core::ILoggerFactory& _loggerFactory;
    IProcessFactory& _processFactory;
};

} // namespace Oru::Wy::Qt::Core
