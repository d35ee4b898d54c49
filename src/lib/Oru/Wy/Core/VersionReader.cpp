// Reading and caching the version of a version file.
#include "Oru/Wy/Core/VersionReader.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Path.h"

#include <fstream>
#include <utility>

namespace Oru::Wy::Core {

// Reads a version file on demand and keeps the result, with one mutex guarding path and cache.
// Read and Value lock first and then share ReadLocked, which relies on that lock. After a path
// change, Value still returns the old version until ClearCache or Read is called.
void VersionReader::SetPath(std::string filePath)
{
    PRECONDITION(!filePath.empty(), "Missing filePath argument");
    PRECONDITION(Path::IsRoot(filePath), "filePath must be absolute");
    MutexLock lock(_mutex);
    _path = std::move(filePath);
}

std::string VersionReader::GetPath() const
{
    MutexLock lock(_mutex);
    return _path;
}

void VersionReader::Read() const
{
    MutexLock lock(_mutex);
    ReadLocked();
}

Version VersionReader::Value() const
{
    MutexLock lock(_mutex);
    if (_cache == Version::Zero())
        ReadLocked();
    return _cache;
}

void VersionReader::ClearCache()
{
    MutexLock lock(_mutex);
    _cache = Version::Zero();
}

void VersionReader::ReadLocked() const
{
    std::ifstream file(_path);
    PRECONDITION(file, "Cannot read " + _path);
    std::string word;
    // An empty file leaves the word empty, which Parse rejects.
    file >> word;
    _cache = Version::Parse(word.c_str());
}

} // namespace Oru::Wy::Core
