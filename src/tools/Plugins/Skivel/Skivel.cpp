// The OLED pack flashing tool's runs: update, write, clear, dump and export, queued as flash jobs.
#include "Skivel/Skivel.h"

#include "Oru/DevireController/Features/Flash.h"
#include "Oru/DevireController/Features/Jobs/IJob.h"
#include "Oru/ResourcesLibrary/SkivelPack/SkivelPack.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/Log.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <utility>

namespace Oru::DevireController::Tools {

namespace {

using Features::IJob;
using ResourcesLibrary::PackVersionText;

bool Succeeded(Features::JobStatus status)
{
    return status == Features::JobStatus::Success;
}

// Assembles four bytes with the lowest first: 01 02 00 00 gives 513. Bytes past the end count as
// 0, so a short read is harmless here.
uint32_t Read32(const std::vector<uint8_t>& bytes, std::size_t offset)
{
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(offset + i < bytes.size() ? bytes[offset + i] : 0) << (8 * i);
    return value;
}

// Upper-case hexadecimal pairs separated by one blank.
std::string HexText(const std::vector<uint8_t>& bytes)
{
    std::ostringstream text;
    Oru::Wy::Core::Log::HexByteArray(text, bytes.data(), bytes.size(), " ", 0);
    return text.str();
}

} // namespace

Skivel::Skivel(std::string name, Features::Flash& flash, const ResourcesLibrary::SkivelPack& pack, Finished finished,
               uint16_t firstIconsSector, ILogger* logger)
    : _logger(logger), _name(std::move(name)), _flash(flash), _pack(pack), _finished(std::move(finished)),
      _firstIconsSector(firstIconsSector)
{
}

void Skivel::Update()
{
    // The callback keeps the buffer alive until the read has reported.
    const auto data = std::make_shared<std::vector<uint8_t>>();
    // Only the 24 identity bytes are read, which is enough to tell whether the module already
    // holds this pack.
    _flash.Read(data, HeaderIdentitySize, HeaderSector, 0, [this, data](JobStatus status) { OnHeaderRead(*data, status); });
}

// Ends the run on a failed read or a matching header, queues another read when the magic is
// missing, and otherwise goes on to Write.
void Skivel::OnHeaderRead(const std::vector<uint8_t>& data, JobStatus status)
{
    LogProgress("Read header", HeaderSector, status);
    if (!Succeeded(status)) {
        ORU_LOG_ERROR(_logger, _name << "Could not read the metatadata sector for the module");
        NotifyFinished(status);
        return;
    }
    const auto* header = reinterpret_cast<const uint8_t*>(&_pack.Header());
    // The size is tested first so that memcmp stays inside the data. The pack's header is compared
    // as raw bytes, so its layout in memory has to be the layout on the flash.
    if (data.size() == HeaderIdentitySize && std::memcmp(data.data(), header, HeaderIdentitySize) == 0) {
        ORU_LOG_DEBUG(_logger, _name << " Icons and screens are up to date for the module");
        NotifyFinished(JobStatus::Success);
        return;
    }
    const bool magic = data.size() >= sizeof ResourcesLibrary::OledPackHeader::Magic &&
                       std::memcmp(data.data(), ResourcesLibrary::OledPackHeader::Magic,
                                   sizeof ResourcesLibrary::OledPackHeader::Magic) == 0;
    if (!magic) {
        ORU_LOG_DEBUG(_logger, _name << " oled flash header " << HexText(data));
        // The sector is read three times in all before the pack is written.
        if (_headerReads < 2) {
            // The counter goes from 0 to 2 over two retries; the third read without the magic
            // falls through and the pack is written anyway. It is not reset, hence one run per
            // tool.
            ++_headerReads;
            Update();
            return;
        }
    }
    // These counts come from the module's old header, not from the pack, and serve only the log
    // line below.
    const uint32_t icons = Read32(data, 16);
    const uint32_t screens = Read32(data, 20);
    // Two sectors per screen, ten icons per sector rounded up, and one for the header: 3 screens
    // and 25 icons give 6 + 3 + 1 = 10 sectors. The sum is 64 bits wide because a flash without a
    // proper header can yield huge counts.
    const uint64_t total = uint64_t{screens} * 2 + (uint64_t{icons} + 9) / 10 + 1;
    ORU_LOG_DEBUG(_logger, _name << " format version: " << PackVersionText(Read32(data, 4))
                                 << " data: " << PackVersionText(Read32(data, 8)) << ", " << icons
                                 << " icons at sector " << Read32(data, 12) << ", " << screens << " screens, "
                                 << total << " sectors, " << total * SectorSize << " bytes");
    Write();
    ORU_LOG_DEBUG(_logger, _name << " Starting icons and screens update for the module");
}

void Skivel::Write()
{
    ORU_LOG_DEBUG(_logger, _name << " Flashing oled icons and screens");
    // The header goes first: if the run breaks off later, sector 1 no longer matches the pack and
    // the next Update writes everything again.
    const std::shared_ptr<IJob> job = _flash.Erase(HeaderSector, 1);
    PRECONDITION(job);
    // The job is the context object, so destroying the tool would not disconnect the lambda; the
    // tool has to outlive the report. The direct connection runs it on the thread that emits the
    // signal.
    QObject::connect(job.get(), &IJob::Finished, job.get(), [this](JobStatus status) { OnHeaderErased(status); },
                     Qt::DirectConnection);
}

void Skivel::OnHeaderErased(JobStatus status)
{
    LogProgress("Erase header", HeaderSector, status);
    if (!Succeeded(status)) {
        ORU_LOG_ERROR(_logger, _name << " Could not erase the metadata sector for the module. Aborting.");
        NotifyFinished(status);
        return;
    }
    // Every sector job is counted, and queued here, before any of them can
    // report; jobs that others queue on the same flash are not the run's.
    _pendingJobs = 2 * static_cast<int>(_pack.IconSectors().size() + _pack.ScreenSectors().size());
    WriteIcons();
    WriteScreens();
    // Without sector jobs no report would ever write the header sector.
    if (_pack.IconSectors().empty() && _pack.ScreenSectors().empty())
        WriteMetadataSector();
}

uint16_t Skivel::IconsSector() const
{
    // 0 and 1 mean that no sector was given, since sector 1 belongs to the header.
    if (_firstIconsSector >= 2)
        return _firstIconsSector;
    // The lower bound of 2 keeps the icons off the header sector. The value is narrowed to 16 bits
    // before the comparison.
    return std::max<uint16_t>(static_cast<uint16_t>(_pack.Header().iconsSector), 2);
}

void Skivel::WriteIcons()
{
    const auto& sectors = _pack.IconSectors();
    const std::size_t sectorCount = sectors.size();
    if (sectorCount == 0)
        return;
    const auto& header = _pack.Header();
    // The header written at the end describes these sectors, so its count has to agree with the
    // list.
    PRECONDITION(sectorCount == header.IconsSectorCount());
    const uint16_t first = IconsSector();
    // The second number is one past the last sector: 3 sectors from 2 on are logged as 2-5 and
    // fill 2 to 4.
    ORU_LOG_DEBUG(_logger, _name << " Writing " << header.iconsCount << " icons at sectors [" << first << '-'
                                 << first + sectorCount << "](" << sectorCount << " sectors)");
    for (std::size_t i = 0; i < sectorCount; ++i)
        Write(static_cast<uint16_t>(first + i), sectors[i]);
}

void Skivel::WriteScreens()
{
    const auto& sectors = _pack.ScreenSectors();
    const std::size_t sectorCount = sectors.size();
    if (sectorCount == 0)
        return;
    const auto& header = _pack.Header();
    PRECONDITION(sectorCount == header.ScreensSectorCount());
    ORU_LOG_DEBUG(_logger, _name << " Writing " << header.screensCount << " screens at sectors [" << FirstScreenSector
                                 << '-' << FirstScreenSector + sectorCount << "](" << sectorCount << " sectors)");
    for (std::size_t i = 0; i < sectorCount; ++i)
        Write(static_cast<uint16_t>(FirstScreenSector + i), sectors[i]);
}

// Queues the erase ahead of the write, because flash has to be erased before it takes new data.
// Both reports go to Progress, also on failure, so the count still reaches zero.
void Skivel::Write(uint16_t sector, const std::vector<uint8_t>& data)
{
    const std::shared_ptr<IJob> job = _flash.Erase(sector, 1);
    PRECONDITION(job);
    QObject::connect(
        job.get(), &IJob::Finished, job.get(),
        [this, sector](JobStatus status) {
            LogProgress("Erase", sector, status);
            Progress(status);
        },
        Qt::DirectConnection);
    _flash.Write(data.data(), static_cast<int>(data.size()), sector, 0, [this, sector](JobStatus status) {
        LogProgress("Write", sector, status);
        Progress(status);
    });
}

// Reached only when no sector job has failed, so a matching header stands for a completely written
// pack. Its own report ends the run and is not counted in _pendingJobs.
void Skivel::WriteMetadataSector()
{
    _flash.Write(&_pack.Header(), SectorSize, HeaderSector, 0, [this](JobStatus status) {
        LogProgress("Write header", HeaderSector, status);
        NotifyFinished(status);
    });
}

void Skivel::Progress(JobStatus status)
{
    // The flag is set before the count goes down, so the report that reaches zero sees the
    // failures of all the others.
    if (!Succeeded(status))
        _failed = true;
    // fetch_sub returns the value before the subtraction, so just the last report gets 1 and
    // continues: with 4 jobs the reports see 4, 3, 2 and 1.
    if (_pendingJobs.fetch_sub(1) != 1)
        return;
    // After a failure the header sector stays erased, and a later Update will not take the module
    // for up to date.
    if (_failed)
        NotifyFinished(JobStatus::Failure);
    else
        WriteMetadataSector();
}

void Skivel::LogProgress(const char* job, uint16_t sector, JobStatus status)
{
    if (Succeeded(status))
        ORU_LOG_DEBUG(_logger, _name << ' ' << job << " job finished on sector: " << sector);
    else
        ORU_LOG_ERROR(_logger, _name << ' ' << job << " job failed on sector: " << sector);
}

void Skivel::NotifyFinished(JobStatus status)
{
    // The owner may release the tool inside the call.
    const Finished finished = _finished;
    if (finished)
        finished(status);
}

// A single job covers the whole range, so its status is the result of the run and no counting is
// needed.
void Skivel::Clear(uint16_t sector, uint8_t count)
{
    ORU_LOG_DEBUG(_logger, _name << " Erasing oled icons and screens");
    const std::shared_ptr<IJob> job = _flash.Erase(sector, count);
    PRECONDITION(job);
    QObject::connect(job.get(), &IJob::Finished, job.get(), [this](JobStatus status) { NotifyFinished(status); },
                     Qt::DirectConnection);
}

// Each sector gets its own job and buffer, and each lambda holds a copy of onSector, because the
// reference is gone by the time the reads report. A failed sector is logged and left out while the
// others go on.
void Skivel::ReadAll(const std::function<void(uint16_t sector, const std::vector<uint8_t>& data)>& onSector)
{
    // The counter needs more than 8 bits: a uint8_t would wrap from 255 to 0 and never end the
    // loop.
    for (uint16_t sector = HeaderSector; sector <= LastSector; ++sector) {
        const auto data = std::make_shared<std::vector<uint8_t>>();
        _flash.Read(data, SectorSize, sector, 0, [this, data, sector, onSector](JobStatus status) {
            if (!Succeeded(status)) {
                ORU_LOG_ERROR(_logger, _name << "Could not read the sector " << sector);
                return;
            }
            const std::size_t sectorSize = SectorSize;
            PRECONDITION(data->size() == sectorSize);
            onSector(sector, *data);
        });
    }
}

void Skivel::Dump(std::ostream& out)
{
    ReadAll([&out](uint16_t sector, const std::vector<uint8_t>& data) {
        out << sector << ':';
        // Flushed after every line, so the sectors read so far are visible while the remaining
        // reads are still queued.
        Oru::Wy::Core::Log::HexByteArray(out, data.data(), data.size(), "", 0) << '\n' << std::flush;
    });
}

void Skivel::Export()
{
    ReadAll([this](uint16_t sector, const std::vector<uint8_t>& data) {
        std::ofstream file(ExportFileName(sector), std::ios::binary | std::ios::trunc);
        // A file that cannot be opened is skipped without a message, and the other sectors are
        // still saved.
        if (!file)
            return;
        file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    });
}

// For the name "a/b" and sector 7 this gives "a_b-sector7.raw".
std::string Skivel::ExportFileName(uint16_t sector) const
{
    std::string name = _name;
    for (char& c : name) {
        // A slash would point into another folder, and a NUL would cut the name short when the
        // file is opened.
        if (c == '/' || c == '\0')
            c = '_';
    }
    // A leading dot would hide the file; the test for an empty name comes first because front()
    // needs a character.
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
    return name + "-sector" + std::to_string(sector) + ".raw";
}

} // namespace Oru::DevireController::Tools
