// The vorduc program: its command line, the order of its actions, waiting for
// modules, stopping, the keyboard watcher and the signal handler.
#pragma once

#include "vorduc/FlashValidation.h"
#include "vorduc/IconInfo.h"
#include "vorduc/IconType.h"
#include "vorduc/Image.h"
#include "vorduc/KeysValidation.h"
#include "vorduc/ModuleMode.h"
#include "vorduc/ModuleService.h"
#include "vorduc/OledValidation.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <future>
#include <ostream>
#include <string>
#include <vector>

// Set by the command line and read by nothing.
extern bool monitoring;

namespace Oru::DevireController::Vorduc {

class Flash;
class Module;

class Application
{
public:
    // What the command line chose besides the members below; Run's defaults.
    struct Options
    {
        ModuleMode mode = ModuleMode::Normal;
        // Further tries, one second apart, after the first failed one.
        unsigned long waitCount = 0;
        // Tries until a module is ready or the stop flag is set.
        bool waitForever = false;
        uint16_t firstSector = 0;
        uint16_t lastSector = 246;
        uint16_t interval = 20;
        std::string firmwareFile;
        bool info = false;
        bool dir = false;
        bool oledRaw = false;
        bool flashValidation = false;
        bool interactive = false;
        bool reset = false;
        bool erase = false;
        bool crc = false;
        bool raw = false;
        bool readIcons = false;
        bool readScreens = false;
        bool writeIcons = false;
        bool writeScreens = false;
        bool bar = false;
        uint8_t barValue = 0;
    };

    // Stores this in _instance for the signal handler.
    Application();
    // Does not call Stop; waits for a keyboard watcher still running.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The command line and the actions; the program's exit code.
    int Run(int argc, char** argv);

    // Reads the arguments after the program name into options and the members,
    // then applies what follows from them all (a firmware file, the banner,
    // first sector 1). False when help, version or the built-in icon list ended
    // the run, with their result in result. Throws std::invalid_argument for a
    // value that is no number and an unknown module type, std::out_of_range for
    // a number beyond 32 bits.
    bool ParseArguments(int argc, char** argv, Options& options, int& result);

    int ShowHelp();
    int ShowVersion();
    int ShowEmbeddedIcons();
    void ShowInfo();

    bool Initialize(ModuleMode mode);
    int InitializeModules();
    // Flushes the output, sets the stop flag and waits for the modules and the
    // keyboard watcher; may run several times.
    void Stop();
    void ReadKeyboardAsync();
    // Only records the signal and sets the stop flag; a second signal or SIGSEGV
    // restores the default action and raises it again at once.
    static void SignalHandler(int signal);
    void StartReader(uint16_t interval);

    void Reset(bool toBootLoader);
    void SetScreen(Module& module, uint8_t index);
    void SetScreen(uint8_t index);
    void SetTBarScreen(Module& module, uint8_t value);
    void SetTBarScreen(uint8_t value);

    int EraseProgramAndVerify(const std::string& hexFile);
    int VerifyFirmware(const std::string& hexFile);
    void StopBootLoader();
    // The modules of the service that the device option selects.
    int SelectedCount() const;

    void DebounceValidation(Module& module);
    void PrescaleValidation(Module& module);
    void ContrastValidation(Module& module);

    // OLED flash transfer
    void WriteDefaultIcons(bool erase, uint16_t firstSector, uint16_t sectorCount);
    void WriteDefaultScreens(bool erase, uint16_t firstSector, uint16_t lastSector);
    IconInfo Write(IconType type, uint16_t sector, uint16_t offset, std::ostream& dataFile, std::ostream& infoFile);
    IconInfo Write(IconType type, uint16_t sector, uint16_t offset);
    IconInfo WriteScreen(bool erase, uint8_t screen, uint16_t sector, std::ostream& dataFile, std::ostream& infoFile);
    IconInfo WriteScreen(bool erase, uint8_t screen, uint16_t sector);
    int Write(const std::vector<uint8_t>& data, uint16_t sector, uint16_t offset);
    void ExportIcon(const std::string& name, const std::vector<uint8_t>& pixels);
    void ExportImage(const std::string& name, const Image& image);

private:
    // A module with an OLED display (not D_Jog, E_10Buttons or F_4Buttons).
    static bool HasDisplay(const Module& module);
    // A module with a display, of the selected type.
    bool IsConcerned(const Module& module) const;

public:
    // OLED flash transfer end

    // OLED flash reading
    void ReadFlash(Module& module, uint16_t first, uint16_t last);
    void ReadFlash(uint16_t first, uint16_t last);
    void ReadScreens(Module& module, uint16_t first, uint16_t last);
    void ReadFlashIcons(Module& module, uint16_t first, uint16_t last);
    void ReadFlashIcons(uint16_t first, uint16_t last);
    void EraseFlash(uint16_t first, uint16_t last, bool verify);
    void EraseSkivel(Module& module, uint16_t first, uint16_t last, bool verify);
    void CrcFlash(Module& module, uint16_t first, uint16_t last);
    std::vector<IconInfo> ReadIconDirectory(Module& module);
    int WriteIconDirectory(Flash& flash, const IconInfo* records, unsigned count);
    void WriteIconDirectory(const IconInfo* records, unsigned count);
    void WriteIconDirectory();
    void ShowFlashIcons(Module& module, bool flag);
    void ShowFlashIcons(bool flag);

private:
    // An empty output directory becomes the working directory (with a final '/'
    // when asked); then the "Export to" line.
    void PrepareReadDirectory(bool slash);

public:
    // OLED flash reading end

    // The signal the handler recorded, 0 when none.
    static int PendingSignal() { return _signal.load(); }

    static Application* _instance;

    std::future<void> _keyboardTask;
    std::atomic<bool> _stop{false};
    ModuleService _moduleService;
    KeysValidation _keysValidation;
    OledValidation _oledValidation;
    FlashValidation _flashValidation;
    std::string _inputDirectory;
    std::string _outputDirectory;
    std::string _inputExtension;
    int32_t _exportFormat = 0;
    bool _writeToDevice = true;
    bool _useBuiltInImages = true;
    bool _verify = false;
    uint8_t _screen = 255;

    // Stored by the command line; no operation reads them.
    uint8_t _top = 0;
    uint8_t _bottom = 0;
    uint8_t _contrast = 0;
    uint8_t _background = 0;
    bool _led = false;
    uint16_t _debounceTimeJog = 0;
    uint8_t _debounceSpanJog = 0;
    uint16_t _debounceTimeLever = 0;
    uint8_t _debounceSpanLever = 0;
    uint16_t _addr40 = 0;
    uint16_t _addr41 = 0;
    uint16_t _addr42 = 0;

private:
    // Runs the actions in their order once the arguments are read.
    int RunActions(Options& options);
    // Stop, the default action of the recorded signal and the signal again.
    void EndBySignal();

    static std::atomic<int> _signal;
};

} // namespace Oru::DevireController::Vorduc
