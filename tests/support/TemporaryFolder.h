// A private folder under the system's temporary folder, removed with its contents at scope end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Oru::Testing {

// Creates a uniquely named directory on construction and deletes the whole tree on destruction, so
// paths taken from it must not outlive the object.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        // mkdtemp replaces the six X's in place, so `pattern` then holds the real name.
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder from " + pattern);
        _path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::filesystem::remove_all(_path, ignored);
    }
    // A copy would remove the same folder a second time.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

} // namespace Oru::Testing
