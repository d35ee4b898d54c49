// The factory of directories on the real file system.
#include "Oru/Wy/Qt/Core/Files/DirectoryFactory.h"

#include "Oru/Wy/Qt/Core/Files/Directory.h"

namespace Oru::Wy::Qt::Core {

DirectoryFactory::DirectoryFactory(IFileFactory& fileFactory, Wy::Core::ILoggerFactory& loggerFactory,
                                   IProcessFactory& processFactory)
    : _fileFactory(fileFactory), _loggerFactory(loggerFactory), _processFactory(processFactory)
{
}

// Constructing the Directory is what creates the folder, so it is on disk before the pointer is
// returned, and the PreCondition for a relative path passes straight through to the caller.
std::shared_ptr<IDirectory> DirectoryFactory::Create(const std::string& path)
{
    return std::make_shared<Directory>(_fileFactory, _loggerFactory, _processFactory, path, false);
}

std::shared_ptr<IDirectory> DirectoryFactory::CreateLink(const std::string& path, const std::string& link)
{
    // The sixth argument alone selects the linking constructor. `path` and `link` are both
    // strings, so swapping them would still compile but link the wrong way round.
    return std::make_shared<Directory>(_fileFactory, _loggerFactory, _processFactory, path, link, false);
}

} // namespace Oru::Wy::Qt::Core
