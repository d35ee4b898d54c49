// The flashing program's progress reporters and the percentage of a sector.
#include "Skivel/SkivelProgress.h"

#include "Oru/ResourcesLibrary/SkivelPack/SkivelPack.h"
#include "Oru/Wy/Qt/Core/Files/ITextFile.h"
#include "Oru/Wy/Qt/Core/Files/ITextFileFactory.h"

#include <ostream>
#include <utility>

namespace Oru::DevireController::Tools {

namespace {

constexpr uint16_t FirstScreenSector = 247;

} // namespace

SkivelProgress::SkivelProgress(const ResourcesLibrary::SkivelPack& pack, Oru::Wy::Qt::Core::ITextFileFactory& files,
                               std::ostream& out, std::string path)
    : _pack(pack), _files(files), _path(std::move(path)), _out(out)
{
}

void SkivelProgress::SetOptions(uint16_t sector, uint16_t count, bool clear)
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    _sector = sector;
    _count = count;
    _clear = clear;
}

void SkivelProgress::OnProgress(uint16_t sector, uint16_t offset)
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    // The first report of sector 1 (the header read of an update, the header
    // erase of a write) shows nothing.
    if (sector == 1 && _lastSector == 0) {
        _lastSector = 1;
        return;
    }
    // Only the first packet of a job counts, and each sector once in a row.
    if (offset != 0 || sector == 0 || sector == _lastSector)
        return;
    _out << sector << ':' << offset << '\n';
    // A later report of sector 1 is the header write that ends a module's run.
    const int percent = sector == 1 ? 100 : PercentLocked(sector);
    _lastSector = sector;
    const std::string text = Text + std::to_string(percent) + '%';
    _out << text << '\n' << std::flush;
    _files.Create(_path)->Write(text);
}

int SkivelProgress::GetPercent(uint16_t sector) const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return PercentLocked(sector);
}

int SkivelProgress::PercentLocked(uint16_t sector) const
{
    if (_clear) {
        const uint16_t position = static_cast<uint16_t>(sector - _sector);
        return (position * 100 + 100) / (_count == 0 ? 256 : _count);
    }
    const auto& header = _pack.Header();
    const int iconSectors = static_cast<int>((header.iconsCount + 9) / 10);
    const int total = static_cast<int>(iconSectors + 2 * header.screensCount + 1);
    const uint16_t position = sector > FirstScreenSector - 1
                                  ? static_cast<uint16_t>(iconSectors + (sector - FirstScreenSector))
                                  : static_cast<uint16_t>(sector - IconsSectorLocked());
    return (position * 100 + 100) / total;
}

uint16_t SkivelProgress::IconsSector() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return IconsSectorLocked();
}

uint16_t SkivelProgress::IconsSectorLocked() const
{
    return _sector != 0 ? _sector : static_cast<uint16_t>(_pack.Header().iconsSector);
}

void SkivelProgress::Monitor(std::ostream& out, const std::string& id, uint16_t sector, uint16_t offset, bool debugger)
{
    // One write per line, so that the lines of several modules never mix.
    const std::string line = id + ' ' + std::to_string(sector) + ':' + std::to_string(offset) + "    " +
                             (debugger ? '\n' : '\r');
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.flush();
}

} // namespace Oru::DevireController::Tools
