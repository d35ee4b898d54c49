// The OLED flash validation: erase, test-pattern writes and CRC checks over a sector range.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace Oru::DevireController::Vorduc {

class Flash;
class Module;
class ModuleService;
class Oled;

// Runs on the tool's main thread; the stop flag is set by other threads and only read here.
// Modules without OLED flash (D_Jog, E_10Buttons, F_4Buttons) are skipped by every
// per-module operation. Discrepancies go to standard output and the run goes on.
class FlashValidation
{
public:
    static constexpr uint32_t SectorSize = 4096;

    // A first sector of 0 becomes 1, a last below the first becomes the first,
    // a last above 256 becomes 256.
    FlashValidation(ModuleService& moduleService, const std::atomic<bool>& stop, int first, int last);
    virtual ~FlashValidation();
    virtual bool IsRunning() const;

    void Run();
    void Erase();
    void Erase(Module& module);
    void WriteParameters();
    void WriteParameters(Module& module);
    void Validate(uint16_t sector);
    void Validate(Module& module, uint16_t sector);
    void CheckCrc(Flash& flash, uint16_t sector, uint16_t expected, const char* what) const;
    void CheckCrc(Module& module, uint16_t expected, const char* what) const;
    void CheckCrc(uint16_t expected, const char* what) const;
    void ReadPending();

    void Display(Module& module, uint16_t sector);
    void DisplayScreen(Module& module, int screen);
    void DisplayIcons(Module& module, uint16_t sector);
    void ClearDisplay(Module& module);
    void ClearDisplay();
    void DisplayScreen(Oled& oled, int screen);
    void DisplayIcons(Oled& oled, uint16_t sector);

    void Export(const std::string& name, Module& module, uint16_t sector);
    void ExportIcons(const std::string& name, Flash& flash, uint16_t sector);
    void ExportIcons(const std::string& name, Module& module, uint16_t sector);
    void ExportBmp(const std::string& name, Flash& flash, uint16_t sector);
    void ExportBmp(const std::string& name, Module& module, uint16_t sector);
    void ExportScreen(const std::string& name, Flash& flash, int screen);
    void ExportScreen(const std::string& name, Module& module, int screen);

    void SetData(const uint8_t* bytes, unsigned count);
    void SetGradientData();
    void SetDefaultData();
    void SetRandomData(uint8_t low, uint8_t high);
    void UpdateCrc();
    const std::vector<uint8_t>& GetData() const { return _data; }
    uint16_t GetCrc() const { return _crc; }

    void PrintTime(timespec& time) const;
    void PrintTime() const;
    void PrintBanner() const;

    // The discrepancies reported since the last Run began.
    int GetFailures() const { return _failures; }

    static const std::vector<uint8_t>& GetEmpty() { return _empty; }
    static uint16_t GetEmptyCrc() { return _emptyCrc; }

private:
    static bool HasFlash(const Module& module);

    ModuleService& _moduleService;
    const std::atomic<bool>& _stop;
    std::atomic<bool> _running{false};

public:
    // The sector range; the tool sets both from its options before Run.
    uint16_t _first;
    uint16_t _last;

private:
    std::vector<uint8_t> _data;
    uint16_t _crc = 0;
    // Counted by the reports, the const CRC checks among them.
    mutable int _failures = 0;
    static std::vector<uint8_t> _empty;
    static uint16_t _emptyCrc;
};

} // namespace Oru::DevireController::Vorduc
