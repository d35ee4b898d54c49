// Loading an OLED flash pack file and cutting it into sectors.
#include "Oru/ResourcesLibrary/SkivelPack/SkivelPack.h"

#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"
#include "Oru/Wy/Core/Exception.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <utility>

namespace Oru::ResourcesLibrary {

namespace {

constexpr uint32_t SectorSize = OledPackHeader::SectorSize;
// No pack is larger than the OLED flash it is written into.
constexpr uint64_t FlashSize = uint64_t{OledPackHeader::MaxSectorCount} * SectorSize;

[[noreturn]] void NotFound()
{
    throw ResourcesLibraryException(ORU_SOURCE_INFO, "Icons file not found");
}

// A file descriptor closed at scope end.
class Descriptor
{
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor()
    {
        if (_fd >= 0)
            close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return _fd; }

private:
    int _fd;
};

// At most `limit` bytes from the start of the regular file at `path`; `fileSize` is its
// whole size. A path that cannot be opened or read, or that is no regular file (a folder,
// a device such as /dev/zero, a pipe), is not found.
std::vector<uint8_t> ReadStart(const std::string& path, uint64_t limit, uint64_t& fileSize)
{
    // Without blocking, so that a pipe with no writer is refused rather than waited for.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status;
    if (file.Get() < 0 || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        NotFound();
    const uint64_t statSize = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
    const uint64_t wanted = std::min(statSize, limit);
    std::vector<uint8_t> bytes(static_cast<size_t>(wanted));
    size_t stored = 0;
    while (stored < bytes.size()) {
        const ssize_t got = read(file.Get(), bytes.data() + stored, bytes.size() - stored);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            NotFound();
        if (got == 0)
            break;
        stored += static_cast<size_t>(got);
    }
    bytes.resize(stored);
    // A file cut short while it was read has the size that was read.
    fileSize = stored < wanted || statSize <= limit ? stored : statSize;
    return bytes;
}

} // namespace

void SkivelPack::Load(const std::string& path)
{
    uint64_t fileSize = 0;
    std::vector<uint8_t> rawData = ReadStart(path, FlashSize, fileSize);
    if (fileSize < SectorSize)
        throw ResourcesLibraryException(ORU_SOURCE_INFO, "Icons file too short: " + std::to_string(fileSize) +
                                                             " bytes, its header sector takes " + std::to_string(SectorSize));

    SkivelPack loaded;
    if (fileSize > FlashSize) {
        // The header is checked first, as for any file; a larger file then fails the size check.
        loaded.SetHeader(rawData);
        if (fileSize != loaded._header.TotalSize())
            throw Oru::Wy::Core::Exception::PostCondition(
                ORU_SOURCE_INFO, "PostCondition rawData.size() == _header.TotalSize()",
                std::to_string(fileSize) + "/" + std::to_string(loaded._header.TotalSize()));
        throw ResourcesLibraryException(ORU_SOURCE_INFO, "Icons file too large: " + std::to_string(fileSize) +
                                                             " bytes, the OLED flash holds " + std::to_string(FlashSize));
    }
    loaded.LoadFrom(rawData);
    *this = std::move(loaded);
}

void SkivelPack::LoadFrom(std::vector<uint8_t>& rawData)
{
    SetHeader(rawData);
    POSTCONDITION(rawData.size() == _header.TotalSize(),
                  std::to_string(rawData.size()) + "/" + std::to_string(_header.TotalSize()));
    SetIcons(rawData);
    SetScreens(rawData);
}

void SkivelPack::SetHeader(std::vector<uint8_t>& rawData)
{
    PRECONDITION(rawData.size() >= SectorSize);
    _header.SetData(rawData.data(), SectorSize);
}

void SkivelPack::SetIcons(const std::vector<uint8_t>& rawData)
{
    const uint64_t end = uint64_t{SectorSize} + _header.IconsSectorCount() * SectorSize;
    PRECONDITION(end <= rawData.size());
    Set2DVector(_iconSectors, rawData.begin() + SectorSize, rawData.begin() + static_cast<std::ptrdiff_t>(end));
}

void SkivelPack::SetScreens(const std::vector<uint8_t>& rawData)
{
    const uint64_t size = _header.ScreensSectorCount() * SectorSize;
    PRECONDITION(size <= rawData.size());
    Set2DVector(_screenSectors, rawData.end() - static_cast<std::ptrdiff_t>(size), rawData.end());
}

void SkivelPack::Set2DVector(Sectors& list, ByteIterator first, ByteIterator last)
{
    if (last <= first)
        return;
    PRECONDITION((last - first) % SectorSize == 0);
    list.reserve(list.size() + static_cast<size_t>((last - first) / SectorSize));
    for (; first < last; first += SectorSize)
        list.emplace_back(first, first + SectorSize);
}

} // namespace Oru::ResourcesLibrary
