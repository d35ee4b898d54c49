// A file query stand-in over one folder: paths joined to it, whole files and byte ranges read as they are.
#pragma once

#include "Oru/DevireController/TestDriver/Operations/IFileQuery.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Path.h"

#include <fcntl.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace Oru::Testing {

// Checks no names: the caller under test checks them. A file that does not
// open is PreCondition "file Cannot read <path>".
class FakeFileQuery : public Oru::DevireController::IFileQuery
{
public:
    explicit FakeFileQuery(std::string directory) : _directory(std::move(directory)) {}

    std::string Directory() const override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _directory;
    }
    void SetDirectory(std::string directory) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _directory = std::move(directory);
    }
    std::string FilePath(std::string_view name) const override
    {
        PRECONDITION(!name.empty());
        return Oru::Wy::Core::Path::Combine(Directory(), name);
    }
    int64_t Size(std::string_view name) const override { return static_cast<int64_t>(All(name).size()); }
    std::string All(std::string_view name) const override
    {
        const std::string path = FilePath(name);
        std::ifstream file(path, std::ios::binary);
        PRECONDITION(file, "Cannot read " + path);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    std::string Content(std::string_view name, int64_t begin, int64_t end) const override
    {
        const std::string all = All(name);
        const auto size = static_cast<int64_t>(all.size());
        if (end <= 0 || end > size)
            end = size;
        PRECONDITION(begin >= 0 && begin <= end);
        return all.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
    }
    std::string Tail(std::string_view name, int) const override { return All(name); }
    // The path opened as it is; PreCondition "file Cannot read <path>" when it does not open.
    Oru::DevireController::Communication::FileDescriptor OpenChecked(std::string_view name, int flags) const override
    {
        const std::string path = FilePath(name);
        Oru::DevireController::Communication::FileDescriptor opened(::open(path.c_str(), flags | O_CLOEXEC));
        const bool file = opened.IsValid();
        PRECONDITION(file, "Cannot read " + path);
        return opened;
    }

private:
    // Guards _directory: the routes ask for it on the server's worker threads.
    mutable std::mutex _mutex;
    std::string _directory;
};

} // namespace Oru::Testing
