// A log query stand-in over one real file: sizes and byte ranges, with the names it was asked for.
#pragma once

#include "Oru/DevireController/TestDriver/Operations/ILogQuery.h"
#include "Oru/Wy/Core/Exception.h"

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace Oru::Testing {

// Every name stands for the file given at construction. A missing file is
// PreCondition "file Cannot read <name>", a begin past the file's end
// PreCondition "begin <= size"; an end of 0 or below, or past the file,
// means its end.
class FakeLogQuery : public Oru::DevireController::ILogQuery
{
public:
    explicit FakeLogQuery(std::filesystem::path file) : _file(std::move(file)) {}

    std::string FilePath(std::string_view name) const override
    {
        Record(name);
        return _file.string();
    }
    int64_t Current(std::string_view name) const override
    {
        Record(name);
        std::error_code error;
        const auto size = std::filesystem::file_size(_file, error);
        PRECONDITION(!error, "file Cannot read " + std::string(name));
        return static_cast<int64_t>(size);
    }
    std::string Content(std::string_view name, int64_t begin, int64_t end) const override
    {
        const int64_t size = Current(name);
        PRECONDITION(begin <= size);
        if (end <= 0 || end > size)
            end = size;
        std::ifstream file(_file, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return all.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
    }

    // The file itself, not through a link; PreCondition "file Cannot read <name>" when it does not open.
    Oru::DevireController::Communication::FileDescriptor OpenChecked(std::string_view name, int flags) const override
    {
        Record(name);
        Oru::DevireController::Communication::FileDescriptor opened(
            ::open(_file.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
        const bool file = opened.IsValid();
        PRECONDITION(file, "Cannot read " + std::string(name));
        return opened;
    }

    // The names of every call, in order.
    std::vector<std::string> Names() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _names;
    }

private:
    void Record(std::string_view name) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _names.emplace_back(name);
    }

    const std::filesystem::path _file;
    // Guards _names: the routes call from the server's worker threads.
    mutable std::mutex _mutex;
    mutable std::vector<std::string> _names;
};

} // namespace Oru::Testing
