// The interface of the packer that turns a folder into a gzip tar archive beside it.
#pragma once

#include <functional>
#include <string>

namespace Oru::Quellan::Infrastructure {

class ICompressedLogs
{
public:
    virtual ~ICompressedLogs() = default;

    // Packs `directory` + `name` into `directory` + `name` + ".tar.gz", removes the folder
    // and calls `callback` once, all before returning. `directory` ends with a slash.
    virtual void Create(const std::string& directory, const std::string& name, const std::function<void()>& callback) = 0;
};

} // namespace Oru::Quellan::Infrastructure
