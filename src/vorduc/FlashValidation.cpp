// The flash validation run and its exports of failing sectors.
#include "vorduc/FlashValidation.h"

#include "vorduc/Bmp.h"
#include "vorduc/Crc.h"
#include "vorduc/Flash.h"
#include "vorduc/Ico.h"
#include "vorduc/Module.h"
#include "vorduc/ModuleService.h"
#include "vorduc/Oled.h"
#include "vorduc/System.h"
#include "vorduc/Trace.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <random>

namespace Oru::DevireController::Vorduc {

namespace {

// Tests the OLED flash of the modules listed by ModuleService by overwriting it, so the old
// content of the sector range is lost. Run erases the range, writes a pattern sector by sector
// from the last to the first, erases again, then writes the parameters and checks that the range
// is still blank. Sectors are judged by comparing their CRCs with _emptyCrc, set up by the first
// constructor, or with _crc, which the data setters refresh. Mismatches are printed and counted in
// _failures, and Validate also has failing sectors exported to files.
constexpr uint16_t MaxSector = 256;
// One erase request takes a one-byte sector count.
constexpr unsigned MaxEraseCount = 255;
constexpr uint16_t FirstIconSector = 2;
constexpr uint16_t LastIconSector = 245;
constexpr uint16_t LastIconsShown = 246;
constexpr uint16_t FirstScreenSector = 247;
// Each screen takes two sectors, so the four occupy 247 to 254.
constexpr int Screens = 4;
// 48 by 16 pixels at 4 bits each. Ten icons fill 3840 of a sector's 4096 bytes.
constexpr unsigned IconBytes = 384;
constexpr int IconsPerSector = 10;
constexpr int IconSlots = 10;
constexpr uint8_t DisplayParam = 2;
constexpr uint8_t DisplayValue = 128;

std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// The data bytes an answer carries: its length byte, within the answer.
unsigned DataCount(const std::vector<uint8_t>& answer)
{
    if (answer.size() < 3)
        return 0;
    // The length byte is not taken at its word: an answer of 20 bytes that announces 30 yields 17,
    // so callers can index from 3 without leaving the vector.
    return std::min<unsigned>(answer[2], static_cast<unsigned>(answer.size() - 3));
}

} // namespace

std::vector<uint8_t> FlashValidation::_empty;
uint16_t FlashValidation::_emptyCrc = 0;

FlashValidation::FlashValidation(ModuleService& moduleService, const std::atomic<bool>& stop, int first, int last)
    : _moduleService(moduleService), _stop(stop)
{
    // Clamped as int before the narrowing, because a negative first would wrap to a large
    // uint16_t. For example, 0 and 300 become 1 and 256.
    first = std::max(first, 1);
    last = std::min(std::max(last, first), static_cast<int>(MaxSector));
    _first = static_cast<uint16_t>(first);
    _last = static_cast<uint16_t>(last);
    // The blank sector and its CRC are static, so later instances reuse what the first one
    // computed.
    if (_empty.empty()) {
        _empty.assign(SectorSize, 0xFF);
        _emptyCrc = crc_continouscalc(0, _empty.data(), static_cast<uint16_t>(_empty.size()));
    }
}

FlashValidation::~FlashValidation() = default;

bool FlashValidation::IsRunning() const
{
    return _running.load();
}

bool FlashValidation::HasFlash(const Module& module)
{
    // Works by exclusion: a new module type counts as having flash until it is added here.
    const ModuleType type = module.GetType();
    return type != ModuleType::D_Jog && type != ModuleType::E_10Buttons && type != ModuleType::F_4Buttons;
}

void FlashValidation::Run()
{
    _running = true;
    _failures = 0;
    ClearDisplay();
    if (!_stop.load()) {
        ReadPending();
        PrintBanner();
        Erase();
        std::cout << "Writing and reading sectors " << _last << "->" << _first << '\n';
        // The counter is an int so that the downward loop also ends when _first is 0, where an
        // unsigned one would wrap.
        for (int sector = _last; sector >= _first && !_stop.load(); --sector)
            Validate(static_cast<uint16_t>(sector));
        // WriteParameters compares the range with the blank CRC, so the pattern has to be gone by
        // then. A stopped run skips this and leaves the pattern in the sectors already done.
        if (!_stop.load())
            Erase();
    }
    if (!_stop.load())
        WriteParameters();
    _running = false;
    std::cout << "finished\n";
}

void FlashValidation::Erase()
{
    if (_stop.load())
        return;
    if (verbose)
        std::cout << "Erasing sectors " << _first << "->" << _last << " on all modules\n";
    for (const auto& module : _moduleService.GetModules()) {
        if (_stop.load())
            break;
        Erase(*module);
    }
}

void FlashValidation::Erase(Module& module)
{
    if (!HasFlash(module))
        return;
    module.LogId(std::cout) << " Erasing sectors " << _first << "->" << _last << '\n';
    PrintTime();
    Flash flash(module);
    // Requests of at most 255 sectors each: the count is one byte.
    for (unsigned sector = _first; sector <= _last;) {
        // The full range 1 to 256 goes out as 255 sectors from 1, then 1 sector from 256.
        const unsigned count = std::min(MaxEraseCount, _last - sector + 1u);
        if (flash.Erase(static_cast<uint16_t>(sector), static_cast<uint8_t>(count)) <= 0) {
            ++_failures;
            module.LogId(std::cout) << " Cannot erase sector " << sector << '\n';
            // Gives up on this module only, without its CRC check; Erase() goes on to the next
            // one.
            return;
        }
        sector += count;
    }
    // Printed between the two stages, so the three time lines bound the erase and the CRC check
    // separately.
    PrintTime();
    CheckCrc(module, _emptyCrc, "erase");
    PrintTime();
}

void FlashValidation::WriteParameters()
{
    if (_stop.load())
        return;
    if (verbose)
        std::cout << "WriteParameters and checking sectors " << _first << "->" << _last << " on all modules\n";
    for (const auto& module : _moduleService.GetModules()) {
        if (_stop.load())
            break;
        WriteParameters(*module);
    }
}

void FlashValidation::WriteParameters(Module& module)
{
    if (!HasFlash(module))
        return;
    System system(module);
    system.Send(6, DisplayParam, DisplayValue);
    system.WriteParameters();
    module.LogId(std::cout) << " checking sectors " << _first << "->" << _last << '\n';
    // Expects a blank range, so an erase must have come first; any leftover pattern would count as
    // a failure.
    CheckCrc(module, _emptyCrc, "WriteParameters");
}

void FlashValidation::Validate(uint16_t sector)
{
    // The stop flag is not polled here: a sector once begun goes through the whole module list
    // before Run looks at the flag again.
    for (const auto& module : _moduleService.GetModules())
        Validate(*module, sector);
}

void FlashValidation::Validate(Module& module, uint16_t sector)
{
    if (!HasFlash(module))
        return;
    // Data set beforehand is kept; otherwise the first sector validated creates the gradient.
    if (_data.empty())
        SetDefaultData();
    module.LogId(std::cout) << " sector:" << sector << '\n';
    Flash flash(module);
    // A failed erase does not end the test. The later checks still run, so one bad sector can add
    // up to five failures.
    if (flash.Erase(sector, 1) < 1) {
        ++_failures;
        module.LogId(std::cout) << " Cannot erase sector " << sector << '\n';
    }
    CheckCrc(flash, sector, _emptyCrc, "erase");
    if (!flash.VerifyData(sector, _empty.data(), SectorSize)) {
        ++_failures;
        module.LogId(std::cout) << " Invalid erase at sector " << sector << '\n';
        // Must come before the write below, which replaces the content that the export is meant to
        // record.
        Export("erase", module, sector);
    }
    const int written =
        flash.Write(sector, 0, _data.data(), static_cast<uint32_t>(_data.size()), Flash::NullProgess);
    CheckCrc(flash, sector, _crc, "write");
    // The result must equal 4096 whatever the size of the pattern, so the pattern has to fill the
    // sector.
    if (written != static_cast<int>(SectorSize)) {
        ++_failures;
        module.LogId(std::cout) << "Invalid write at sector " << sector << '\n';
        Export("write", module, sector);
    }
}

void FlashValidation::CheckCrc(Flash& flash, uint16_t sector, uint16_t expected, const char* what) const
{
    // The carriage return lets each sector number overwrite the last on a terminal, and the flush
    // is needed because no newline pushes it out.
    if (verbose)
        std::cout << sector << (IsDebuggerPresent() ? '\n' : '\r') << std::flush;
    const uint16_t crc = flash.GetCrc(sector);
    if (crc != expected) {
        ++_failures;
        flash.GetModule().LogId(std::cout) << ' ' << what << " sector: " << sector << " invalid crc 0x" << Hex(crc)
                                           << " <> 0x" << Hex(expected) << '\n';
    }
}

void FlashValidation::CheckCrc(Module& module, uint16_t expected, const char* what) const
{
    if (!HasFlash(module))
        return;
    Flash flash(module);
    // A counter wider than uint16_t still ends the loop if _last is 65535.
    for (unsigned sector = _first; sector <= _last && !_stop.load(); ++sector)
        CheckCrc(flash, static_cast<uint16_t>(sector), expected, what);
}

void FlashValidation::CheckCrc(uint16_t expected, const char* what) const
{
    for (const auto& module : _moduleService.GetModules())
        CheckCrc(*module, expected, what);
}

void FlashValidation::ReadPending()
{
    for (const auto& module : _moduleService.GetModules())
        module->ReadPending();
}

void FlashValidation::Display(Module& module, uint16_t sector)
{
    if (sector < FirstIconSector)
        return;
    // Sector 249 gives (249 - 247) / 2 = screen 1. Sectors 255 and 256 give 4, which DisplayScreen
    // turns into 0. Sector 246 goes to DisplayIcons, which ignores it.
    if (sector > LastIconsShown)
        DisplayScreen(module, (sector - FirstScreenSector) / 2);
    else
        DisplayIcons(module, sector);
}

void FlashValidation::DisplayScreen(Module& module, int screen)
{
    if (!HasFlash(module))
        return;
    Oled oled(module);
    DisplayScreen(oled, screen);
}

void FlashValidation::DisplayIcons(Module& module, uint16_t sector)
{
    if (!HasFlash(module))
        return;
    Oled oled(module);
    DisplayIcons(oled, sector);
}

void FlashValidation::ClearDisplay(Module& module)
{
    // Goes through DisplayScreen for its HasFlash check, so modules without flash are left alone.
    DisplayScreen(module, 0);
}

void FlashValidation::ClearDisplay()
{
    for (const auto& module : _moduleService.GetModules())
        ClearDisplay(*module);
}

void FlashValidation::DisplayScreen(Oled& oled, int screen)
{
    oled.ForceClear(static_cast<uint8_t>(screen >= 0 && screen < Screens ? screen : 0));
}

void FlashValidation::DisplayIcons(Oled& oled, uint16_t sector)
{
    if (sector < FirstIconSector || sector > LastIconSector)
        return;
    const int base = sector / 10;
    oled.ForceClear(0);
    for (int slot = 0; slot < IconSlots; ++slot)
        oled.SetIcon(slot, static_cast<uint16_t>(base + slot));
    oled.SendModified();
}

void FlashValidation::Export(const std::string& name, Module& module, uint16_t sector)
{
    if (sector < FirstIconSector)
        return;
    Flash flash(module);
    ExportIcons(name, flash, sector);
}

void FlashValidation::ExportIcons(const std::string& name, Flash& flash, uint16_t sector)
{
    if (sector < FirstIconSector)
        return;
    // From 247 on a sector holds half a screen rather than icons, so it is saved as one picture.
    if (sector >= FirstScreenSector) {
        ExportBmp(name, flash, sector);
        return;
    }
    flash.GetModule().LogId(std::cout) << " Reading sector " << sector << " from flash\n";
    std::vector<uint8_t> icon(IconBytes, 0);
    for (int i = 0; i < IconsPerSector && !_stop.load(); ++i) {
        const auto start = static_cast<uint16_t>(IconBytes * i);
        const int result =
            flash.Read(sector, start, IconBytes, [&](uint16_t offset, const std::vector<uint8_t>& answer) {
                // The callback's offset counts from the start of the sector: 500 in icon 1, which
                // starts at 384, is byte 116. An offset below start wraps to a large value, and
                // the loop's bound then drops it.
                const unsigned at = static_cast<uint16_t>(offset - start);
                const unsigned k = DataCount(answer);
                for (unsigned j = 0; j < k && at + j < icon.size(); ++j)
                    icon[at + j] = answer[3 + j];
                return !_stop.load();
            });
        if (result < 1) {
            std::cout << "\nError at sector " << sector << '\n';
            // One unreadable icon does not keep the others from being saved.
            continue;
        }
        const std::string base = name + "-" + std::to_string(sector) + "-" + std::to_string(i);
        Ico::Save((base + ".raw").c_str(), icon);
        Bmp::Save((base + ".bmp").c_str(), icon, 48, 16, 4);
    }
}

void FlashValidation::ExportIcons(const std::string& name, Module& module, uint16_t sector)
{
    Flash flash(module);
    ExportIcons(name, flash, sector);
}

void FlashValidation::ExportBmp(const std::string& name, Flash& flash, uint16_t sector)
{
    flash.GetModule().LogId(std::cout) << " Reading sector " << sector << " from flash " << sector << '\n';
    std::vector<uint8_t> buffer(SectorSize, 0);
    // A failed export is only printed; _failures counts test results, not export errors.
    if (flash.Read(buffer, 0, sector, 0, SectorSize) < 1) {
        std::cout << "\nError at sector " << sector << '\n';
        return;
    }
    const std::string base = name + "-" + std::to_string(sector);
    Ico::Save((base + ".raw").c_str(), buffer);
    // 256 by 32 pixels at 4 bits make exactly the 4096 bytes of a sector.
    Bmp::Save((base + ".bmp").c_str(), buffer, 256, 32, 4);
}

void FlashValidation::ExportBmp(const std::string& name, Module& module, uint16_t sector)
{
    Flash flash(module);
    ExportBmp(name, flash, sector);
}

void FlashValidation::ExportScreen(const std::string& name, Flash& flash, int screen)
{
    if (screen < 0 || screen >= Screens)
        return;
    // Screen 3 starts at 247 + 6 = 253 and ends with sector 254.
    const auto first = static_cast<uint16_t>(FirstScreenSector + 2 * screen);
    flash.GetModule().LogId(std::cout) << " Reading screen " << screen << " from flash " << first << '\n';
    std::vector<uint8_t> buffer(2 * SectorSize, 0);
    for (int k = 0; k < 2; ++k) {
        if (_stop.load())
            return;
        const auto sector = static_cast<uint16_t>(first + k);
        // The second sector lands at byte 4096 of the buffer. The picture is saved only when both
        // halves were read.
        if (flash.Read(buffer, static_cast<int>(SectorSize) * k, sector, 0, SectorSize) < 1) {
            std::cout << "\nError at sector " << sector << '\n';
            return;
        }
    }
    Bmp::Save((name + "-" + std::to_string(screen) + ".bmp").c_str(), buffer, 256, 64, 4);
}

void FlashValidation::ExportScreen(const std::string& name, Module& module, int screen)
{
    Flash flash(module);
    ExportScreen(name, flash, screen);
}

void FlashValidation::SetData(const uint8_t* bytes, unsigned count)
{
    // A null pointer leaves the pattern empty, which makes Validate fall back to the gradient.
    // Input beyond 4096 bytes is cut off, and bytes must not point into _data, since assign cannot
    // copy from its own elements.
    if (bytes == nullptr)
        count = 0;
    _data.assign(bytes, bytes + std::min(count, SectorSize));
    UpdateCrc();
}

void FlashValidation::SetGradientData()
{
    _data.resize(SectorSize);
    // Sixteen bands of 256 bytes: band 3 holds 51, or 0x33, and the last holds 17 * 15 = 255. Both
    // 4-bit pixels of a byte are thus equal.
    for (std::size_t i = 0; i < _data.size(); ++i)
        _data[i] = static_cast<uint8_t>(17 * (i / 256));
    UpdateCrc();
}

void FlashValidation::SetDefaultData()
{
    SetGradientData();
    // Leaves a copy of the pattern in the working directory, to compare with exported sectors.
    Bmp::Save("gradient.bmp", _data, 256, 32, 4);
}

void FlashValidation::SetRandomData(uint8_t low, uint8_t high)
{
    std::random_device device;
    std::mt19937 generator(device());
    // Both ends are included, so 10 and 20 give bytes from 10 to 20. If high is below low, the
    // span becomes 0 and each byte equals low.
    std::uniform_int_distribution<int> distribution(0, std::max(0, high - low));
    _data.resize(SectorSize);
    for (uint8_t& byte : _data)
        byte = static_cast<uint8_t>(low + distribution(generator));
    UpdateCrc();
}

void FlashValidation::UpdateCrc()
{
    // Has to follow each change of _data, or Validate would compare the flash with the CRC of an
    // older pattern.
    _crc = crc_continouscalc(0, _data.data(), static_cast<uint16_t>(_data.size()));
}

void FlashValidation::PrintTime(timespec& time) const
{
    char text[100];
    std::tm calendar{};
    gmtime_r(&time.tv_sec, &calendar);
    const std::size_t length = std::strftime(text, sizeof text, "%D %T", &calendar);
    // strftime returns 0 on failure and leaves the text unspecified. Otherwise the date and its
    // space take 9 characters, which the output skips to print the time alone.
    if (length < 9)
        return;
    std::printf("Time: %s.%09ld UTC\n", text + 9, time.tv_nsec);
    std::fflush(stdout);
}

void FlashValidation::PrintTime() const
{
    timespec now{};
    timespec_get(&now, TIME_UTC);
    PrintTime(now);
}

void FlashValidation::PrintBanner() const
{
    std::cout << "Validating sectors " << _last << "->" << _first << "\nPress RETURN key on PC to stop application.\n";
}

} // namespace Oru::DevireController::Vorduc
