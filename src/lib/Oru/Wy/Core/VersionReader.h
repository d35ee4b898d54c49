// A version read from the first word of a one-line version file, kept once read.
#pragma once

#include "Oru/Wy/Core/System/Mutex.h"
#include "Oru/Wy/Core/Version.h"

#include <string>

namespace Oru::Wy::Core {

// 0.0.0.0 in the cache means that nothing was read yet. Value and Read may
// run on several threads at once (web-server workers); SetPath and
// ClearCache belong to the owner's thread.
class VersionReader
{
public:
    VersionReader() = default;
    VersionReader(const VersionReader&) = delete;
    VersionReader& operator=(const VersionReader&) = delete;

    // PreCondition "!filePath.empty() Missing filePath argument" for an empty
    // path, "Path::IsRoot(filePath) filePath must be absolute" for one that is
    // not absolute; the cache stays as it is.
    // Threads: any.
    void SetPath(std::string filePath);
    // Threads: any.
    std::string GetPath() const;
    // Reads the file and caches its version: "%u.%u.%u.%u" with the last two
    // parts 0 when missing; anything after the first word is ignored. A file
    // that does not open is PreCondition "file Cannot read <path>", fewer than
    // two numbers PostCondition "count >= 2"; the cache then stays as it was.
    // Threads: any.
    void Read() const;
    // The cached version, read first while the cache is 0.0.0.0; concurrent
    // first calls read the file once.
    // Threads: any.
    Version Value() const;
    // Threads: any.
    void ClearCache();

private:
    void ReadLocked() const ORU_REQUIRES(_mutex);

    // Guards the path and the cache, which the first Value fills while other
    // threads may ask for it.
    mutable Mutex _mutex;
    std::string _path ORU_GUARDED_BY(_mutex);
    mutable Version _cache ORU_GUARDED_BY(_mutex) = Version(0, 0, 0, 0);
};

} // namespace Oru::Wy::Core
