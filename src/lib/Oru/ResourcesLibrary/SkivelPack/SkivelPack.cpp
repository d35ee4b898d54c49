// Loading an OLED flash pack file and cutting it into sectors.
#include "Oru/ResourcesLibrary/SkivelPack/SkivelPack.h"

#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"
#include "Oru/Wy/Core/Exception.h"

#include <cstddef>
#include <exception>
#include <fstream>
#include <ios>
#include <iterator>
#include <utility>

namespace Oru::ResourcesLibrary {

namespace {

constexpr uint32_t SectorSize = OledPackHeader::SectorSize;

} // namespace

void SkivelPack::Load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        throw ResourcesLibraryException(ORU_SOURCE_INFO, "Icons file not found");
    std::vector<uint8_t> rawData;
    try {
        rawData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // A path that opens but cannot be read, such as a folder.
        std::throw_with_nested(ResourcesLibraryException(ORU_SOURCE_INFO, "Icons file not found"));
    }
    if (file.bad())
        throw ResourcesLibraryException(ORU_SOURCE_INFO, "Icons file not found");
    if (rawData.size() < SectorSize)
        throw ResourcesLibraryException(ORU_SOURCE_INFO, "Icons file too short: " + std::to_string(rawData.size()) +
                                                             " bytes, its header sector takes " + std::to_string(SectorSize));

    SkivelPack loaded;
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
