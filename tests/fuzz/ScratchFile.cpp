// The fuzz targets' scratch file.
#include "FuzzTarget.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace Oru::Fuzz {

ScratchFile::ScratchFile(const char* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    _fd = mkstemp(pattern.data());
    if (_fd < 0)
        throw std::runtime_error("cannot create a scratch file from " + pattern);
    // Gone from the folder at once, so that nothing is left when a finding aborts the
    // process; the parsers open it again through the descriptor's link.
    unlink(pattern.c_str());
    _path = "/proc/self/fd/" + std::to_string(_fd);
}

ScratchFile::~ScratchFile()
{
    close(_fd);
}

void ScratchFile::Write(const uint8_t* data, size_t size, uint64_t fileSize)
{
    if (ftruncate(_fd, 0) != 0)
        throw std::runtime_error("cannot empty " + _path);
    size_t written = 0;
    while (written < size) {
        const ssize_t got = pwrite(_fd, data + written, size - written, static_cast<off_t>(written));
        if (got <= 0)
            throw std::runtime_error("cannot write " + _path);
        written += static_cast<size_t>(got);
    }
    if (fileSize > size && ftruncate(_fd, static_cast<off_t>(fileSize)) != 0)
        throw std::runtime_error("cannot extend " + _path);
}

} // namespace Oru::Fuzz
