// An OS version file in a private folder, named by osVersionFilePath, for tests that make the public web services.
#pragma once

#include "TemporaryFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Oru::Testing {

// Sets osVersionFilePath (and PREFIX, so that the product's version file is
// <folder>/share/version.txt) for as long as the test runs: the test support
// puts the environment back after each test.
class OsVersionFile
{
public:
    explicit OsVersionFile(const std::string& os = "4.2.0.1", const std::string& product = "2.5.0.0")
    {
        std::filesystem::create_directories(_folder.Path() / "share");
        std::ofstream(Path()) << os << '\n';
        std::ofstream(_folder.Path() / "share" / "version.txt") << product << '\n';
        setenv("osVersionFilePath", Path().c_str(), 1);
        setenv("PREFIX", _folder.Path().c_str(), 1);
    }

    std::filesystem::path Path() const { return _folder.Path() / "os-version"; }

private:
    TemporaryFolder _folder{"os-version"};
};

} // namespace Oru::Testing
