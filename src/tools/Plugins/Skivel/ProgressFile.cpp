// The progress file: opened without following links, a regular file, truncated in place.
#include "Skivel/ProgressFile.h"

#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace Oru::DevireController::Tools {

namespace {

// Owns a file descriptor.
class Descriptor
{
public:
    // A negative value from a failed open may be held too; the destructor then closes nothing, and
    // callers test Get() before using it.
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor()
    {
        if (_fd >= 0)
            close(_fd);
    }
    // A copy would close the same number twice, and the second close could hit a descriptor opened
    // in between.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return _fd; }
    // Closes now; the error of close, or 0.
    int Close()
    {
        const int result = close(_fd);
        // Cleared even when close failed, so the destructor does not close the number a second
        // time.
        _fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int _fd;
};

} // namespace

ProgressFile::ProgressFile(std::string path) : _path(std::move(path)) {}

int ProgressFile::Open(int flags) const
{
    return Oru::Wy::Qt::Core::OpenRegularFile(_path, flags, 0644, Oru::Wy::Qt::Core::FileAccess::Any);
}

void ProgressFile::Write(const std::string& text)
{
    // O_TRUNC is left out of the flags, so the content is dropped only after the open has accepted
    // the file.
    Descriptor file(Open(O_WRONLY | O_CREAT));
    if (file.Get() < 0)
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Impossible to open file : " + _path);
    // The first error is kept and stops the loop below; a failed truncation therefore writes
    // nothing.
    int error = ftruncate(file.Get(), 0) == 0 ? 0 : errno;
    std::size_t written = 0;
    while (error == 0 && written < text.size()) {
        // A write may take only part of the text: if 4096 of 10000 bytes are taken, the next round
        // starts at offset 4096 with 5904 left.
        const ssize_t count = ::write(file.Get(), text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 sets no errno and would repeat forever, so it ends the loop as EIO.
        if (count <= 0)
            error = count < 0 ? errno : EIO;
        else
            written += static_cast<std::size_t>(count);
    }
    // Closing can report a write error that was held back until now; it counts only when nothing
    // failed earlier.
    if (const int closeError = file.Close(); error == 0)
        error = closeError;
    if (error != 0)
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Write data to file failed: " + _path + ", error: " +
                                                               std::to_string(error) + " (#written: " +
                                                               std::to_string(written) + " - file size: " +
                                                               std::to_string(text.size()) + ")");
}

std::string ProgressFile::Read()
{
    Descriptor file(Open(O_RDONLY));
    if (file.Get() < 0)
        throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Impossible to open file : " + _path);
    std::string text;
    char buffer[4096];
    for (;;) {
        // Reads in pieces until a count of 0 marks the end, so the size need not be known and an
        // empty file gives an empty string.
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw Oru::Wy::Core::BaseException(ORU_SOURCE_INFO, "Impossible to read data from file : " + _path);
        if (count == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

bool ProgressFile::Remove()
{
    // unlink removes a symbolic link itself, not its target; a missing file gives false instead of
    // an exception.
    return unlink(_path.c_str()) == 0;
}

std::shared_ptr<Oru::Wy::Qt::Core::ITextFile> ProgressFileFactory::Create(const std::string& path)
{
    return std::make_shared<ProgressFile>(path);
}

} // namespace Oru::DevireController::Tools
