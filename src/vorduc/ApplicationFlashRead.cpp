// Reading, erasing and checking the modules' OLED flash, and its icon directory.
#include "vorduc/Application.h"

#include "vorduc/Bmp.h"
#include "vorduc/Crc.h"
#include "vorduc/Flash.h"
#include "vorduc/Ico.h"
#include "vorduc/IconInfo.h"
#include "vorduc/IconType.h"
#include "vorduc/Module.h"
#include "vorduc/PrintErrorCode.h"
#include "vorduc/Progress.h"
#include "vorduc/Trace.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <string>

namespace Oru::DevireController::Vorduc {

namespace {

// Moves OLED flash contents between a module and the host: sectors are read into files or compared
// with the built-in pictures, ranges are erased, and the icon records of sector 246 are stored,
// read back and listed. Flash::Read hands each block to a callback, and CopyBlock gathers the
// blocks in a buffer that is then saved, checked or split into records. The loops over sectors
// poll _stop before each sector, so a long run can end early. QuietTraces lowers verbose while
// reading or erasing, and the sector progress gives way when debug is on.
constexpr uint32_t SectorBytes = 4096;
constexpr uint32_t ScreenBytes = 8192;
constexpr uint32_t IconBytes = 384;
constexpr uint32_t FirstIconSector = 2;
// Inclusive bound for lookups with GetIconInfo: indexes 0 to 216, so 217 icons.
constexpr uint32_t LastIconIndex = 216;
// A screen fills two sectors, so within this range screens start at 247, 249, 251 and 253.
constexpr uint32_t FirstScreenSector = 247;
constexpr uint32_t LastScreenSector = 254;
constexpr uint16_t DirectorySector = 246;
constexpr uint32_t DirectoryBytes = 1200;
// EraseSkivel takes a sector as erased when the module reports this CRC for it.
constexpr uint16_t ErasedCrc = 0x6000;
constexpr uint16_t EraseIcon = 2439;
// The count byte of one erase request.
constexpr uint32_t MostSectorsPerErase = 255;

// Stays silent under debug, so that the progress display does not mix with the trace output.
void Progress(uint32_t sector)
{
    if (!debug)
        WriteProgress(std::cout, sector, true);
}

// Puts the stream's flags back after the number, so a sector printed next on the same stream is
// decimal again. The stream is returned so that a caller can go on inserting.
std::ostream& Hex(std::ostream& os, unsigned value)
{
    const std::ios_base::fmtflags flags = os.flags();
    os << std::hex << std::nouppercase << value;
    os.flags(flags);
    return os;
}

// The data bytes a block answer carries: its length byte, within the answer.
uint16_t BlockCount(const std::vector<uint8_t>& answer)
{
    // The smaller of the claimed and the present length counts: an answer of 10 bytes whose length
    // byte says 61 gives 7. Below 3 bytes there is no length byte to read, hence 0.
    return answer.size() < 3 ? 0 : static_cast<uint16_t>(std::min<std::size_t>(answer[2], answer.size() - 3));
}

// Copies a block's data bytes to the buffer at the block's position.
void CopyBlock(std::vector<uint8_t>& buffer, uint16_t position, const std::vector<uint8_t>& answer)
{
    // A block that starts past the buffer is dropped, and one that crosses its end is cut: 61
    // bytes at position 4090 of a 4096-byte buffer leave 6. Bytes that no block covers keep their
    // former value.
    const std::size_t count = BlockCount(answer);
    if (position < buffer.size())
        std::memcpy(buffer.data() + position, answer.data() + 3, std::min(count, buffer.size() - position));
}

// `verbose` takes the value of `debug` for the lifetime of the guard.
class QuietTraces
{
public:
    // The old value is stored before the body overwrites the global, so the destructor can put it
    // back on an early return or an exception as well.
    QuietTraces() : _verbose(verbose.load()) { verbose = debug.load(); }
    ~QuietTraces() { verbose = _verbose; }
    // A copy would restore verbose a second time, at the end of its own life.
    QuietTraces(const QuietTraces&) = delete;
    QuietTraces& operator=(const QuietTraces&) = delete;

private:
    const bool _verbose;
};

} // namespace

// Fills in the working directory when no output directory is set; one that is set stays as it is.
// Callers that add "/sector-" themselves pass false, while ReadFlashIcons passes true because
// ExportIcon joins directory and name directly.
void Application::PrepareReadDirectory(bool slash)
{
    if (_outputDirectory.empty()) {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer) != nullptr) {
            _outputDirectory = buffer;
            if (slash)
                _outputDirectory += '/';
        }
    }
    std::cout << "Export to " << _outputDirectory << '\n';
}

// Saves each sector from first to last, both included, in a file of its own. A sector that cannot
// be read is reported and passed over, but still counts as handled.
void Application::ReadFlash(Module& module, uint16_t first, uint16_t last)
{
    const QuietTraces quiet;
    PrepareReadDirectory(false);
    std::vector<uint8_t> buffer(SectorBytes);
    module.LogId(std::cout) << " Reading flash " << first << "->" << last << '\n';
    Flash flash(module);
    uint32_t handled = 0;
    // The counter is wider than the arguments: with last at 65535 a 16-bit counter would wrap to 0
    // and the loop would not end.
    for (uint32_t sector = first; sector <= last; ++sector) {
        if (_stop.load())
            break;
        Progress(sector);
        ++handled;
        // This callback does not look at _stop, so a stop request takes effect between sectors and
        // not inside one.
        const int result = flash.Read(static_cast<uint16_t>(sector), 0, SectorBytes,
                                      [&buffer](uint16_t position, const std::vector<uint8_t>& answer) {
                                          CopyBlock(buffer, position, answer);
                                          return true;
                                      });
        if (result < 1) {
            std::cerr << "Error at sector " << sector << '\n';
            continue;
        }
        std::ofstream file(_outputDirectory + "/sector-" + std::to_string(sector) + ".bin",
                           std::ios::binary | std::ios::trunc);
        // The buffer is shared by all sectors. Writing no more than the result keeps the tail of
        // an earlier sector out of the file after a short read.
        file.write(reinterpret_cast<const char*>(buffer.data()),
                   std::min<std::streamsize>(result, static_cast<std::streamsize>(buffer.size())));
    }
    if (!debug)
        std::cout << "read " << handled << " sectors.\n";
}

void Application::ReadFlash(uint16_t first, uint16_t last)
{
    ReadFlash(_moduleService.GetSelected(), first, last);
}

// Saves whole screens as 256 x 64 bitmaps at 4 bits per pixel, which is 8192 bytes or two sectors.
// A start below 247 is raised to it.
void Application::ReadScreens(Module& module, uint16_t first, uint16_t last)
{
    const QuietTraces quiet;
    PrepareReadDirectory(false);
    const uint32_t from = std::max<uint32_t>(first, FirstScreenSector);
    uint32_t to = last;
    // An end before the start or past the screen area means "up to the last screen": first 0 and
    // last 0 give 247 to 254, so four screens.
    if (to < from || to > LastScreenSector)
        to = LastScreenSector;
    module.LogId(std::cout) << " Reading screens from flash " << from << "->" << to << '\n';
    Flash flash(module);
    uint32_t sector = from;
    while (sector <= to && !_stop.load()) {
        Progress(sector);
        // A fresh buffer for each screen starts at zero, so blocks that did not arrive show as
        // zero pixels and not as parts of the screen before.
        std::vector<uint8_t> buffer(ScreenBytes);
        const int result = flash.Read(static_cast<uint16_t>(sector), 0, ScreenBytes,
                                      [&](uint16_t position, const std::vector<uint8_t>& answer) {
                                          std::cout << std::setw(6) << sector << ':' << position << ProgressEnd();
                                          std::cout.flush();
                                          CopyBlock(buffer, position, answer);
                                          return !_stop.load();
                                      });
        if (result < 1) {
            std::cerr << "\nError at sector " << sector << '\n';
        } else {
            Bmp::Save((_outputDirectory + "/sector-" + std::to_string(sector) + ".bmp").c_str(), buffer, 256, 64, 4);
        }
        // The next screen starts two sectors on, also after a failed read.
        sector += 2;
    }
    if (!debug)
        std::cout << "read " << sector - from << " sectors.\n";
}

// Reads the first 384 bytes of each sector, computes their CRC while the blocks arrive, and
// compares it with the built-in icon of the same running index. A mismatch is reported, and the
// picture is exported all the same if a format is set.
void Application::ReadFlashIcons(Module& module, uint16_t first, uint16_t last)
{
    const QuietTraces quiet;
    PrepareReadDirectory(true);
    std::vector<uint8_t> buffer(IconBytes);
    const uint32_t from = std::max<uint32_t>(first, FirstIconSector);
    // At most 217 sectors are read, which keeps index within 0 to 216 for GetIconInfo below.
    const uint32_t to = std::min<uint32_t>(last, from + LastIconIndex);
    module.LogId(std::cout) << " Reading oled from flash " << from << "->" << to << '\n';
    Flash flash(module);
    uint16_t crc = 0;
    // Made once for all the sectors.
    const std::function<bool(uint16_t, const std::vector<uint8_t>&)> onBlock =
        [&](uint16_t position, const std::vector<uint8_t>& answer) {
            WriteProgress(std::cout, position, false);
            CopyBlock(buffer, position, answer);
            // The CRC runs on from block to block, so it depends on the order of arrival. The
            // three leading bytes of an answer are left out of it.
            crc = crc_continouscalc(crc, answer.data() + 3, BlockCount(answer));
            return !_stop.load();
        };
    uint32_t index = 0;
    uint32_t sector = from;
    for (; sector <= to; ++sector) {
        if (_stop.load())
            break;
        Progress(sector);
        // Each sector starts a new CRC; without this the value of the sector before would be
        // carried on.
        crc = 0;
        const int result = flash.Read(static_cast<uint16_t>(sector), 0, IconBytes, onBlock);
        if (result < 1) {
            std::cerr << "\nError at sector " << sector << ':' << 0 << '\n';
            std::cerr.flush();
        } else {
            const IconInfo& expected = GetIconInfo(static_cast<int32_t>(index));
            if (crc == expected.crc) {
                if (debug)
                    Hex(std::cout << " crc= 0x", crc) << '\n';
            } else {
                std::cerr << '\n'
                          << sector << ':' << 0 << ' ' << IconTypeHelper::ToString(static_cast<IconType>(index));
                Hex(std::cerr << " crc= 0x", crc) << " expected " << expected << '\n';
                std::cerr.flush();
            }
            if (_exportFormat != 0)
                ExportIcon("icon-" + std::to_string(index), buffer);
        }
        // Advances after a failed read too, so the sectors that follow are still compared with
        // their own icons.
        ++index;
    }
    if (!debug)
        std::cout << "read " << index << " icons, " << sector - from << " sectors.\n";
}

void Application::ReadFlashIcons(uint16_t first, uint16_t last)
{
    ReadFlashIcons(_moduleService.GetSelected(), first, last);
}

void Application::EraseFlash(uint16_t first, uint16_t last, bool verify)
{
    for (const auto& module : _moduleService.GetModules())
        if (_moduleService.IsSelected(*module))
            EraseSkivel(*module, first, last, verify);
}

// Clears the module's display, erases first to last inclusive, and with verify asks for the CRC of
// the sectors afterwards. Modules without a display are left alone.
void Application::EraseSkivel(Module& module, uint16_t first, uint16_t last, bool verify)
{
    if (!HasDisplay(module))
        return;
    for (int slot = 0; slot < Oled::Slots; ++slot)
        module._oled.SetIcon(slot, EraseIcon);
    module._oled.SendModified();
    module._oled.ForceClear(0);
    // The sector count below is unsigned: 5 to 3 would give 4294967295 sectors instead of a
    // negative number. Equal values pass and erase one sector.
    if (first > last)
        throw std::invalid_argument("last " + std::to_string(last) + " must be greater than sector " +
                                    std::to_string(first));
    module.LogId(std::cout, "erasing flash") << ' ' << first << ' ' << last << '\n';
    Flash flash(module);
    {
        // The guard ends with this block, so the verification below sees the caller's verbose
        // again and can print its details.
        const QuietTraces quiet;
        // The count travels in one byte: a longer range goes in several requests.
        for (uint32_t at = first, left = uint32_t(last) - first + 1; left > 0;) {
            const uint32_t count = std::min(left, MostSectorsPerErase);
            const int result = flash.Erase(static_cast<uint16_t>(at), static_cast<uint8_t>(count));
            if (result < 1) {
                // A failed request ends the whole operation: later parts of the range are not
                // erased and nothing is verified.
                PrintErrorCode(result, "EraseSkivel");
                return;
            }
            at += count;
            left -= count;
        }
    }
    if (!verify) {
        std::cout << "done\n";
        return;
    }
    module.LogId(std::cout, "verifying flash") << ' ' << first << ' ' << last << '\n';
    bool erased = true;
    for (uint32_t sector = first; sector <= last; ++sector) {
        if (_stop.load())
            break;
        const uint16_t crc = flash.GetCrc(static_cast<uint16_t>(sector));
        // The first sector with another CRC settles the outcome, so the rest of the range is not
        // asked for.
        if (crc != ErasedCrc) {
            erased = false;
            if (verbose) {
                module.LogId(std::cout, "erase failed at sector ") << sector;
                Hex(std::cout << " crc=", crc);
                Hex(std::cout << " expected crc=", ErasedCrc) << '\n';
            }
            break;
        }
    }
    std::cout << "  " << module.GetInfo().GetName() << ' ';
    if (erased)
        std::cout << "done\n";
    else
        std::cout << " errors while erasing flash; contact support (vorduc /validateFlash).\n";
}

// Compares the CRC that the module reports for each sector with the expected one from GetCrc of
// this class. Mismatches are printed whatever verbose says.
void Application::CrcFlash(Module& module, uint16_t first, uint16_t last)
{
    module.LogId(std::cout) << " reading crc flash " << first << "->" << last << '\n';
    Flash flash(module);
    for (uint32_t sector = first; sector <= last; ++sector) {
        if (_stop.load())
            break;
        const uint16_t crc = flash.GetCrc(static_cast<uint16_t>(sector));
        if (verbose)
            Hex(std::cout << sector << " 0x", crc) << '\n';
        const uint16_t expected = GetCrc(static_cast<uint16_t>(sector));
        // An expected value of 0 means that there is nothing to compare for this sector.
        if (expected != 0 && expected != crc) {
            Hex(std::cout << "invalid crc at sector " << sector << " 0x", crc);
            Hex(std::cout << " expected 0x", expected) << '\n';
        }
        // Picks the sectors where a screen starts: 249 gives screen 1, while 250 is its second
        // half and is skipped. The count check keeps GetScreenData within the built-in screens.
        if (sector >= FirstScreenSector && (sector - FirstScreenSector) % 2 == 0) {
            const uint32_t screen = (sector - FirstScreenSector) / 2;
            if (screen < static_cast<uint32_t>(GetScreenCount()))
                flash.VerifyData(static_cast<uint16_t>(sector), GetScreenData(static_cast<int32_t>(screen)),
                                 ScreenBytes);
        }
    }
    std::cout << '\n';
}

// Returns the records in the order they have in flash; the list is empty for a module without a
// display or after a failed read.
std::vector<IconInfo> Application::ReadIconDirectory(Module& module)
{
    std::vector<IconInfo> records;
    if (!HasDisplay(module))
        return records;
    const QuietTraces quiet;
    module.LogId(std::cout) << " Reading icon directory\n";
    std::vector<uint8_t> buffer(DirectoryBytes, 0);
    const int result = Flash(module).Read(DirectorySector, 0, DirectoryBytes,
                                          [&](uint16_t position, const std::vector<uint8_t>& answer) {
                                              CopyBlock(buffer, position, answer);
                                              return !_stop.load();
                                          });
    Ico::Save("dir-read.bin", buffer);
    // Error codes below 1 become 0 here; a negative one cast directly to size_t would let the loop
    // run over the whole buffer.
    const std::size_t read = result > 0 ? static_cast<std::size_t>(result) : 0;
    // The second condition admits complete records alone, so the copy below stays inside the
    // buffer.
    for (std::size_t at = 0; at < read && at + sizeof(IconInfo) <= buffer.size(); at += sizeof(IconInfo)) {
        IconInfo record;
        // Copied bytewise because a position in the buffer need not be aligned for an IconInfo.
        std::memcpy(&record, buffer.data() + at, sizeof record);
        if (record.width == 255 && record.crc == 255)
            break;
        records.push_back(record);
    }
    return records;
}

// Stores the records exactly as they lie in memory, and ReadIconDirectory copies them back the
// same way. The layout of IconInfo is therefore the flash format: a changed field makes
// directories already written unreadable.
int Application::WriteIconDirectory(Flash& flash, const IconInfo* records, unsigned count)
{
    const std::size_t size = std::size_t(count) * sizeof(IconInfo);
    const auto* bytes = reinterpret_cast<const uint8_t*>(records);
    const std::vector<uint8_t> data(bytes, bytes + size);
    Ico::Save("dir-write.bin", data);
    // The directory has this sector to itself, so erasing it does not touch icons or screens.
    flash.Erase(DirectorySector, 1);
    const int result = flash.Write(DirectorySector, 0, data.data(), static_cast<uint32_t>(size), Flash::NullProgess);
    if (static_cast<uint16_t>(result) != static_cast<uint16_t>(size)) {
        std::cerr << "WriteIconDirectory error\n";
        PrintErrorCode(result);
    }
    return result;
}

void Application::WriteIconDirectory(const IconInfo* records, unsigned count)
{
    for (const auto& module : _moduleService.GetModules()) {
        if (!IsConcerned(*module))
            continue;
        Flash flash(*module);
        WriteIconDirectory(flash, records, count);
    }
}

void Application::WriteIconDirectory()
{
    // Passes the address of the first record with a count, so the built-in records must lie one
    // after another in memory.
    WriteIconDirectory(&GetIconInfo(0), static_cast<unsigned>(GetIconCount()));
}

// Lists the module's directory and marks records whose CRC or time differs from the built-in icon.
void Application::ShowFlashIcons(Module& module, bool)
{
    if (!HasDisplay(module))
        return;
    const std::vector<IconInfo> records = ReadIconDirectory(module);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const IconInfo& record = records[i];
        // A record with type 0 is matched by its position: at position 5 it is compared with icon
        // 5, whereas type 12 at that position is compared with icon 12.
        const uint32_t index = record.type != 0 ? record.type : static_cast<uint32_t>(i);
        // A type or position past the built-in set has nothing to be compared with.
        const IconInfo* expected = index <= LastIconIndex ? &GetIconInfo(static_cast<int32_t>(index)) : nullptr;
        // Both flags require a built-in icon, which is why expected can be dereferenced below
        // without another check.
        const bool wrongCrc = expected != nullptr && expected->crc != record.crc;
        const bool outOfDate = expected != nullptr && expected->time != record.time;
        if (wrongCrc)
            std::cout << "wrong crc ";
        if (outOfDate)
            std::cout << "out of date ";
        std::cout << "  " << std::setw(2) << i << ' ' << record << '\n';
        if (wrongCrc || outOfDate)
            std::cout << "expected " << *expected << '\n';
    }
}

void Application::ShowFlashIcons(bool flag)
{
    for (const auto& module : _moduleService.GetModules())
        if (_moduleService.IsSelected(*module))
            ShowFlashIcons(*module, flag);
}

} // namespace Oru::DevireController::Vorduc
