// The vorduc program's command line and actions.
#include "vorduc/Application.h"

#include "vorduc/Console.h"
#include "vorduc/ConsoleLog.h"
#include "vorduc/FadeBorder.h"
#include "vorduc/HexManager.h"
#include "vorduc/IconInfo.h"
#include "vorduc/Module.h"
#include "vorduc/ModuleState.h"
#include "vorduc/ModuleType.h"
#include "vorduc/Trace.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <strings.h>
#include <thread>

// Runs one command line against the connected modules. Run has ParseArguments turn the arguments
// into an Options record and members, and RunActions then carries out the chosen actions in its
// own fixed order, whatever their order on the command line. Actions that talk to a module need
// Initialize to have succeeded first; exporting to files only does not. The keyboard watcher, the
// signal handler and Stop all set the flag _stop, which the waiting loops poll. Stop has to run
// before the program ends, and Run finishes by raising a recorded signal again.
bool monitoring = false;

namespace Oru::DevireController::Vorduc {

namespace {

constexpr const char* Version = "1.0.0";
// The pause of the keyboard watcher's and the interactive wait's passes.
constexpr auto PassPause = std::chrono::milliseconds(10);
// The upper bound shown in the writeIcons help line: the end of the icon area.
constexpr int IconSectorsEnd = 244;
// Besides the help text, the writeScreens option uses these two bounds to fill in a sector range
// that is still at its defaults.
constexpr int FirstScreenSector = 247;
constexpr int LastScreenSector = 254;
constexpr int LastScreen = 3;
// The status of a refused value or file, or of an action that failed.
constexpr int FailedStatus = 2;

// Compares whole names without regard to case: "WRITEICONS" matches "writeIcons", but a shortened
// "writeIcon" does not.
bool SameName(const std::string& name, const char* candidate)
{
    return strcasecmp(name.c_str(), candidate) == 0;
}

bool OneOf(const std::string& name, std::initializer_list<const char*> candidates)
{
    for (const char* candidate : candidates) {
        if (SameName(name, candidate))
            return true;
    }
    return false;
}

// Decimal with leading blanks and a sign, up to the first character that is no digit.
long long ReadInteger(const std::string& value)
{
    // strtoll sets errno only on failure and never clears it, so an ERANGE left by an earlier call
    // would otherwise refuse a good value.
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(value.c_str(), &end, 10);
    // No character was consumed, as with "" or "abc". Text after the digits is accepted: "12ab"
    // gives 12, and "0x10" gives 0 because the base is fixed at 10.
    if (end == value.c_str())
        throw std::invalid_argument("option value is no number: " + value);
    // long long can hold more than int, so strtoll reports no error for 3000000000 and the int
    // bounds have to be tested separately.
    if (errno == ERANGE || number < INT_MIN || number > INT_MAX)
        throw std::out_of_range("option value out of range: " + value);
    return number;
}

// Like ReadInteger, but with the range of unsigned long instead of int. strtoul also takes a minus
// sign and wraps, so "-1" gives the largest value and counts as non-zero for the on/off options.
unsigned long ReadUnsigned(const std::string& value)
{
    errno = 0;
    char* end = nullptr;
    const unsigned long number = std::strtoul(value.c_str(), &end, 10);
    if (end == value.c_str())
        throw std::invalid_argument("option value is no number: " + value);
    if (errno == ERANGE)
        throw std::out_of_range("option value out of range: " + value);
    return number;
}

// Keeps the low 16 bits of a number in the int range instead of refusing larger ones: 65537 gives
// 1 and -1 gives 65535.
uint16_t Read16(const std::string& value)
{
    return static_cast<uint16_t>(ReadInteger(value) & 0xFFFF);
}

// Keeps the low 8 bits: 300 gives 44 and -1 gives 255. For the screen option, 255 is also the
// value that means no screen was chosen.
uint8_t Read8(const std::string& value)
{
    return static_cast<uint8_t>(ReadInteger(value) & 0xFF);
}

// Looks only at the text from the last dot on: "unit.v2.HEX" passes, while "unit.hex.bak" and a
// name without a dot do not. The file itself is not opened.
bool IsHexPath(const std::string& value)
{
    const std::size_t dot = value.rfind('.');
    return dot != std::string::npos && SameName(value.substr(dot), ".hex");
}

} // namespace

// The signal handler is a static function without an object, so it finds the stop flag through
// this pointer.
Application* Application::_instance = nullptr;
// 0 means no signal so far. The handler swaps its signal in atomically, which lets it tell a first
// signal from a second one.
std::atomic<int> Application::_signal{0};

// Members are built in the order of the header, not of this list: _stop has to stay declared
// before the service that takes it, and the service before the three validations that take the
// service.
Application::Application()
    : _moduleService(_stop)
    , _keysValidation(_moduleService)
    , _oledValidation(_moduleService)
    , _flashValidation(_moduleService, _stop, 2, 255)
{
    _instance = this;
}

// The wait returns only once the watcher has seen input or the stop flag, so a run that started
// the watcher must have gone through Stop. After help or version no watcher exists and the future
// is not valid.
Application::~Application()
{
    // The watcher reads the stop flag: it ends before the members go.
    if (_keyboardTask.valid())
        _keyboardTask.wait();
    // Clears the pointer only if it still refers to this object, so that a newer instance stays
    // registered.
    if (_instance == this)
        _instance = nullptr;
}

// Turns every outcome into an exit code: the result of ParseArguments when that ended the run,
// otherwise the result of RunActions, or FailedStatus for an exception. No exception thrown inside
// the try block leaves this method.
int Application::Run(int argc, char** argv)
{
    int result = 0;
    try {
        int16_t width = 80;
        int16_t height = 0;
        // No terminal, a width of 0, or one beyond 16 bits: 80 columns.
        if (Console::GetSize(width, height) < 0 || width <= 0)
            width = 80;
        // Unknown and zero widths have become 80 by now, so only a measured width of 1 to 9
        // columns is refused.
        if (width < 10)
            throw std::invalid_argument("width must be greater than 10");
        logger.SetWidth(static_cast<std::size_t>(width));

        Options options;
        // A false return means that help, version or the icon list has already printed its text.
        // No watcher or module search has been started yet, so Stop is not needed here.
        if (!ParseArguments(argc, argv, options, result))
            return result;
        result = RunActions(options);
    } catch (const std::exception& error) {
        // Stopping first ends the watcher and the module service and flushes their output before
        // the message is printed.
        Stop();
        std::cerr << error.what() << std::endl;
        result = FailedStatus;
    } catch (...) {
        Stop();
        std::cerr << "unknown error" << std::endl;
        result = FailedStatus;
    }
    // A run cut short by SIGINT or SIGTERM ends through that same signal, so the calling shell
    // sees a signal and not a normal exit code.
    if (_signal.load() != 0)
        EndBySignal();
    return result;
}

// Names without a value are tested first and each one moves on to the next argument; only what is
// left is split into key and value. That is how "/verify" and "/verify:x" take different branches.
// Options take effect as they are read, so a later one overwrites an earlier one. Unknown names
// are passed over silently.
bool Application::ParseArguments(int argc, char** argv, Options& options, int& result)
{
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument.empty() || (argument[0] != '-' && argument[0] != '/'))
            continue;
        // Removes one leading character, or two when the second is a dash: "/help", "-help" and
        // "--help" all become "help". A lone "-" leaves an empty name, which matches nothing.
        const std::string name = argument.substr(argument.size() > 1 && argument[1] == '-' ? 2 : 1);

        if (OneOf(name, {"h", "?", "help"})) {
            result = ShowHelp();
            return false;
        }
        if (SameName(name, "version")) {
            result = ShowVersion();
            return false;
        }
        if (SameName(name, "info")) {
            options.info = true;
            continue;
        }
        if (SameName(name, "log_embeddedIcons")) {
            result = ShowEmbeddedIcons();
            return false;
        }
        if (OneOf(name, {"dir", "logFlashIcons"})) {
            options.dir = true;
            continue;
        }
        if (SameName(name, "external")) {
            _useBuiltInImages = false;
            continue;
        }
        if (SameName(name, "oledRaw")) {
            options.oledRaw = true;
            continue;
        }
        if (SameName(name, "test")) {
            options.mode = ModuleMode::Test;
            continue;
        }
        if (SameName(name, "force"))
            continue;
        if (SameName(name, "quiet")) {
            verbose = false;
            debug = false;
            continue;
        }
        if (SameName(name, "verbose")) {
            verbose = true;
            continue;
        }
        if (SameName(name, "debug")) {
            debug = true;
            continue;
        }
        if (OneOf(name, {"flashValidation", "validateFlash"})) {
            options.flashValidation = true;
            continue;
        }
        if (OneOf(name, {"m", "monitoring"})) {
            monitoring = true;
            continue;
        }
        if (OneOf(name, {"w", "wait"})) {
            options.waitForever = true;
            continue;
        }
        if (OneOf(name, {"r", "run", "interactive"})) {
            options.interactive = true;
            continue;
        }
        if (SameName(name, "verify")) {
            _verify = true;
            continue;
        }
        if (SameName(name, "reset")) {
            options.reset = true;
            continue;
        }
        if (SameName(name, "firmware")) {
            options.mode = ModuleMode::BootLoader;
            continue;
        }
        if (OneOf(name, {"boot", "bootloader"})) {
            options.mode = ModuleMode::BootLoader;
            options.reset = true;
            continue;
        }
        // Without a value the option means screen 0; the initial 255 stands for no screen chosen.
        if (SameName(name, "screen")) {
            _screen = 0;
            continue;
        }
        if (SameName(name, "led")) {
            _led = true;
            continue;
        }
        if (SameName(name, "erase")) {
            options.erase = true;
            continue;
        }
        if (SameName(name, "crc")) {
            options.crc = true;
            continue;
        }
        if (SameName(name, "raw")) {
            options.raw = true;
            continue;
        }
        if (SameName(name, "readIcons")) {
            options.readIcons = true;
            continue;
        }
        if (SameName(name, "readScreens")) {
            options.readScreens = true;
            continue;
        }
        if (SameName(name, "read")) {
            options.readIcons = true;
            options.readScreens = true;
            continue;
        }
        if (OneOf(name, {"writeScreens", "screens"})) {
            options.writeScreens = true;
            // 0 still means that no first sector was given, so "/sector:250 /writeScreens" keeps
            // 250.
            if (options.firstSector == 0)
                options.firstSector = FirstScreenSector;
            // 246 is the default of Options. A smaller value given earlier is raised too:
            // "/last:200 /writeScreens" ends at 254, while "/writeScreens /last:200" ends at 200.
            if (options.lastSector <= 246)
                options.lastSector = LastScreenSector;
            continue;
        }
        if (SameName(name, "writeIcons")) {
            options.writeIcons = true;
            continue;
        }
        if (SameName(name, "fadeborder")) {
            fadeBorder = true;
            continue;
        }
        if (OneOf(name, {"write", "default"})) {
            options.writeIcons = true;
            options.writeScreens = true;
            continue;
        }
        if (SameName(name, "export")) {
            _exportFormat = 32;
            continue;
        }
        // Works on files alone: images from outside, nothing written to a device. RunActions
        // therefore finishes this option before it looks for modules.
        if (SameName(name, "convert")) {
            _useBuiltInImages = false;
            _writeToDevice = false;
            // A format set earlier by the dot or ico option is kept; only a missing one is filled
            // in.
            if (_exportFormat == 0)
                _exportFormat = 32;
            options.writeIcons = true;
            options.writeScreens = true;
            continue;
        }
        if (SameName(name, "dot")) {
            _writeToDevice = false;
            _exportFormat = 8;
            continue;
        }
        if (SameName(name, "ico")) {
            _writeToDevice = false;
            _exportFormat = 4;
            continue;
        }

        // A colon is preferred wherever it stands, and an equals sign counts only when the name
        // has no colon. A value that contains a colon therefore needs the colon form: "/out:a:b"
        // gives the key "out" and the value "a:b".
        std::size_t separator = name.find(':');
        if (separator == std::string::npos)
            separator = name.find('=');
        if (separator == std::string::npos)
            continue;
        const std::string key = name.substr(0, separator);
        const std::string value = name.substr(separator + 1);

        if (OneOf(key, {"d", "device", "module"}))
            _moduleService.SelectedType(value);
        else if (SameName(key, "firmware"))
            options.firmwareFile = value;
        else if (OneOf(key, {"v", "verbose"}))
            verbose = ReadUnsigned(value) != 0;
        else if (OneOf(key, {"w", "wait"})) {
            // A count replaces an earlier endless wait. "/wait:5" allows the first try and five
            // more.
            options.waitForever = false;
            options.waitCount = ReadUnsigned(value);
        } else if (SameName(key, "in"))
            _inputDirectory = value;
        else if (SameName(key, "out"))
            _outputDirectory = value;
        else if (SameName(key, "export"))
            ReadInteger(value);
        else if (OneOf(key, {"interactive", "run"}))
            options.interactive = ReadUnsigned(value) != 0;
        else if (SameName(key, "verify")) {
            // The value is either a file or a switch. "/verify:unit.hex" names the file to compare
            // with and turns verifying on, provided no firmware file was given before; otherwise
            // the value is read as a number, where 0 turns verifying off.
            if (options.firmwareFile.empty() && !value.empty() && IsHexPath(value)) {
                _verify = true;
                options.firmwareFile = value;
            } else
                _verify = ReadUnsigned(value) != 0;
        } else if (SameName(key, "sector"))
            options.firstSector = Read16(value);
        else if (SameName(key, "last"))
            options.lastSector = Read16(value);
        else if (OneOf(key, {"f", "freq", "frequency", "stateFrequency"}))
            options.interval = Read16(value);
        else if (SameName(key, "background"))
            _background = Read8(value);
        else if (SameName(key, "contrast"))
            _contrast = Read8(value);
        else if (SameName(key, "debounceTimeJog"))
            _debounceTimeJog = Read16(value);
        else if (SameName(key, "debounceSpanJog"))
            _debounceSpanJog = Read8(value);
        else if (SameName(key, "debounceTimeLever"))
            _debounceTimeLever = Read16(value);
        else if (SameName(key, "debounceSpanLever"))
            _debounceSpanLever = Read8(value);
        else if (SameName(key, "addr40"))
            _addr40 = Read16(value);
        else if (SameName(key, "addr41"))
            _addr41 = Read16(value);
        else if (SameName(key, "addr42"))
            _addr42 = Read16(value);
        else if (OneOf(key, {"s", "screen"}))
            _screen = Read8(value);
        else if (SameName(key, "top"))
            _top = Read8(value);
        else if (SameName(key, "bottom"))
            _bottom = Read8(value);
        else if (SameName(key, "bar")) {
            // A flag of its own is needed because 0 is a valid bar value.
            options.bar = true;
            options.barValue = Read8(value);
        }
    }

    // Decided after the loop, so a firmware file wins over a test option wherever that stands on
    // the command line.
    if (!options.firmwareFile.empty())
        options.mode = ModuleMode::BootLoader;
    // Printed only after the loop, so that a quiet option in any position can still suppress it.
    if (verbose)
        std::cout << "vorduc " << Version << std::endl;
    // 0 could not be replaced earlier, since the writeScreens option uses it to recognise a
    // missing first sector. An explicit "/sector:0" becomes 1 as well.
    if (options.firstSector == 0)
        options.firstSector = 1;
    return true;
}

// Starts the watcher, handles work that needs no module, connects, and then runs either one action
// that takes over the whole run (flash validation, test mode, firmware) or the flash, screen and
// reader actions in sequence. Each return is preceded by Stop, directly or through Reset; a new
// exit has to keep to that, or the destructor may wait for the watcher without end.
int Application::RunActions(Options& options)
{
    const uint16_t first = options.firstSector;
    const uint16_t last = options.lastSector;

    // Started before the export and the search for modules, so that input can set the stop flag
    // during those too.
    ReadKeyboardAsync();

    // With readIcons the export format does not lead into this branch, and the run goes on to the
    // modules. Otherwise the export option also turns on writing icons to the device, or, when
    // nothing goes to a device, the files are written here and the run ends without a module.
    if (_exportFormat != 0 && !options.readIcons) {
        options.writeIcons = _writeToDevice;
        if (!_writeToDevice) {
            std::cerr << "RETURN key on PC to stop application.\n";
            WriteDefaultIcons(true, first, last);
            if (options.writeScreens)
                WriteDefaultScreens(true, first, last);
            Stop();
            return 0;
        }
    }

    // A firmware file that cannot be read is refused before any module is reset into its boot loader.
    if (!options.firmwareFile.empty() && !HexManager().LoadHexFile(options.firmwareFile)) {
        Stop();
        return FailedStatus;
    }

    // With a waitCount of 2 there are at most three tries: after the first two failures the count
    // drops to 1 and then 0, and the third failure returns -1.
    while (!_stop) {
        if (Initialize(options.mode))
            break;
        std::cerr << "No remote module connected with usb and ready." << std::endl;
        if (!options.waitForever && options.waitCount == 0) {
            Stop();
            return -1;
        }
        // The second is slept in short passes so that a key or a signal ends the wait within about
        // one pass. The steady clock keeps its length unaffected by changes of the system time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!_stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(PassPause);
        // Cannot wrap below 0: without an endless wait, a count of 0 has already returned above.
        if (!options.waitForever)
            --options.waitCount;
    }

    // The flag may have been set while Initialize was succeeding, so it is tested again before any
    // action touches a module.
    if (_stop) {
        Stop();
        return 0;
    }

    if (options.flashValidation) {
        _flashValidation._first = first;
        _flashValidation._last = last;
        _flashValidation.Run();
        Stop();
        return _flashValidation.GetFailures() == 0 ? 0 : FailedStatus;
    }

    // Initialize has already asked for test mode through Discover, so nothing is left to do.
    if (options.mode == ModuleMode::Test) {
        Stop();
        return 0;
    }

    if (!options.firmwareFile.empty()) {
        // The result counts the modules that succeeded. Two successes among three selected modules
        // give 2 < 3 and so FailedStatus; all selected modules have to succeed for 0.
        const int succeeded =
            _verify ? VerifyFirmware(options.firmwareFile) : EraseProgramAndVerify(options.firmwareFile);
        const bool failed = succeeded < SelectedCount();
        Stop();
        return failed ? FailedStatus : 0;
    }

    // In boot loader mode the erase option means the firmware, not the flash sectors. A module
    // that fails is reported and the remaining ones are still tried.
    if (options.mode == ModuleMode::BootLoader && options.erase) {
        for (const auto& module : _moduleService.GetModules()) {
            if (!_moduleService.IsSelected(*module))
                continue;
            if (!module->EraseFirmware()) {
                module->LogId(std::cerr);
                std::cerr << " cannot erase firmware\n";
            }
        }
        Stop();
        return 0;
    }

    if (options.info)
        ShowInfo();

    // Module information is also available in boot loader mode, hence the exit only here.
    // Everything below runs in normal mode only.
    if (options.mode == ModuleMode::BootLoader) {
        Stop();
        return 0;
    }

    // Addresses a single module: the first of type A_10Buttons, or else the first of type
    // B_7Buttons. With neither present the step is skipped.
    if (options.oledRaw) {
        std::shared_ptr<Module> module = _moduleService.First(ModuleType::A_10Buttons);
        if (!module)
            module = _moduleService.First(ModuleType::B_7Buttons);
        if (module) {
            module->_oled.SetScreen(1);
            module->_oled.SendModified();
        }
    }

    // Erasing has to precede the writing steps, or it would remove what they had just stored. The
    // listing, CRC and reading steps follow, so they work on the flash as it is after the writes.
    if (options.erase)
        EraseFlash(first, last, true);
    if (options.writeIcons)
        WriteDefaultIcons(true, first, last);
    if (options.writeScreens)
        WriteDefaultScreens(true, first, last);
    if (options.dir)
        ShowFlashIcons(false);
    if (options.crc) {
        for (const auto& module : _moduleService.GetModules())
            CrcFlash(*module, first, last);
    }
    if (options.readIcons)
        ReadFlashIcons(first, last);
    if (options.readScreens)
        ReadScreens(_moduleService.GetSelected(), first, last);
    if (options.raw)
        ReadFlash(first, last);

    // Reset also stops the service, so the screen and reader steps below are left out.
    if (options.reset) {
        Reset(false);
        return 1;
    }

    if (_screen != 255)
        SetScreen(_screen);
    if (options.bar)
        SetTBarScreen(options.barValue);

    // Stays here, with the callbacks set by InitializeModules reporting to _oledValidation, until
    // input on the keyboard or a signal sets the stop flag.
    if (options.interactive) {
        _oledValidation.PrintBanner(std::cerr);
        StartReader(options.interval);
        while (!_stop)
            std::this_thread::sleep_for(PassPause);
    } else
        StartReader(0xFFFF);

    Stop();
    return 0;
}

int Application::ShowHelp()
{
    std::cout << "vorduc\n"
              << "options:\n"
              << "  -? -h /help                      show help.\n"
              << "  /v /version                      show version number.\n"
              << "  /d /device:<name>                attach on specific device: tbar | jog | 10 | 7 | F | _all "
                 "[default=_all].\n"
              << "  /info                            show modules info.\n"
              << "  /reset                           reset module(s) in normal mode.\n"
              << "  /boot                            reset module(s) in boot loader mode.\n"
              << "  /test                            set module(s) in test mode (by default set in normal mode).\n"
              << "  /firmware:<file.hex>             update module(s) firmware.\n"
              << "  /verify:<file.hex>               verify module(s) firmware.\n"
              << "  /f /frequency                    set buttons/lever/jog notifications frequency in milliseconds "
                 "[10,65534].\n"
              << "  /offset:<integer>                icon offset (by default 0).\n"
              << "  /sector:<integer>                first sector number.\n"
              << "  /last:<integer>                  last sector number.\n"
              << "  /erase                           erase flash for specified sector range.\n"
              << "  /crc                             get crc for specified sector range.\n"
              << "  /in:<dir>                        input directory (by default ../icons/).\n"
              << "  /out:<dir>                       output directory (by default current dir).\n"
              << "  /convert                         convert input icons/screens  /write                           "
                 "write default icons and screens to device flash.\n"
              << "  /writeIcons                      write default icons in specified sector range [" << 2 << ','
              << IconSectorsEnd << "].\n"
              << "  /writeScreens                    write default screens in specified sector range ["
              << FirstScreenSector << ',' << LastScreenSector << "].\n"
              << "  /s /screen:<integer>             set full screen specified by index [0," << LastScreen << "].\n"
              << "  /read                            read _all icons stored in flash in specified sector range "
                 "[sector,last].\n"
              << "  /raw                             read flash and export in .bin files _all specified sectors.\n"
              << "  /contrast:<byte>                 set oled display contrast [0-255] (and write value in flash).\n"
              << "  /debounceTimeJog:<integer>       set debounceTimeJog [0-65535].\n"
              << "  /debounceSpanJog:<byte>          set debounceSpanJog [0-255].\n"
              << "  /debounceTimeLever:<integer>     set debounceTimeLever [0-65535].\n"
              << "  /debounceSpanLever:<byte>        set debounceSpanLever [0-255].\n"
              << "  /addr40:<integer>                set addr40 PWMParameter.\n"
              << "  /addr41:<integer>                set addr41 PWMParameter.\n"
              << "  /addr42:<integer>                set addr42 PWMParameter.\n"
              << "  /r /run /interactive:<0|1>       listen to buttons/jog/lever.\n"
              << "  /w wait                          wait device connexion.\n"
              << "  /validateFlash                   validate flash: erase flash, do CRC, write flash and do CRC\n"
              << "\n";
    std::cout.flush();
    return 0;
}

int Application::ShowVersion()
{
    std::cout << Version << std::endl;
    return 0;
}

// Indexes run from 0 to GetIconCount() - 1. The list comes from the program itself, so no module
// has to be connected.
int Application::ShowEmbeddedIcons()
{
    for (int32_t index = 0; index < GetIconCount(); ++index)
        std::cout << "  " << std::setw(2) << index << ' ' << GetIconInfo(index) << '\n';
    std::cout.flush();
    return 0;
}

void Application::ShowInfo()
{
    for (const auto& module : _moduleService.GetModules()) {
        module->LogInfo(std::cout);
        std::cout << '\n';
    }
    std::cout.flush();
}

// Called again for each try of the wait loop; installing the same handlers repeatedly changes
// nothing. In boot loader and test mode any discovered module is enough, while normal mode needs
// at least one that is both available and selected.
bool Application::Initialize(ModuleMode mode)
{
    // Before this point the default actions apply, so SIGINT during a files-only export ends the
    // process at once, without Stop.
    std::signal(SIGINT, SignalHandler);
    std::signal(SIGTERM, SignalHandler);
    std::signal(SIGSEGV, SignalHandler);
    const int found = _moduleService.Discover(mode);
    // Test mode leaves its modules Testing, which InitializeModules does not count.
    if (mode == ModuleMode::BootLoader || mode == ModuleMode::Test)
        return found > 0;
    return InitializeModules() > 0;
}

// Gives each available, selected module its input callbacks and returns how many there were. The
// callbacks hold a pointer to this object, so the modules must have stopped reporting before it is
// destroyed.
int Application::InitializeModules()
{
    int count = 0;
    for (const auto& module : _moduleService.GetModules()) {
        if (module->GetState() != ModuleState::Available || !_moduleService.IsSelected(*module))
            continue;
        module->_onButtonPressed = [this](Module& source, int key, KeyState state) {
            _oledValidation.OnButtonPressed(source, key, state);
        };
        module->_onLever = [this](Module& source, uint8_t value) { _oledValidation.OnLever(source, value); };
        module->_onJog = [this](Module& source, int8_t steps, uint8_t brake) {
            _oledValidation.OnJog(source, steps, brake);
        };
        ++count;
    }
    _oledValidation.SetLayout(0, IconLayout::Highlight::Default);
    return count;
}

// The flag is set before the waits because the watcher leaves its loop only on input or on that
// flag. wait() leaves the future valid, unlike get(), which is what makes repeated calls possible.
// Never call this from the watcher task: it would wait for itself.
void Application::Stop()
{
    std::cout.flush();
    std::cerr.flush();
    _stop = true;
    _moduleService.Wait();
    _moduleService.Stop();
    if (_keyboardTask.valid())
        _keyboardTask.wait();
}

void Application::ReadKeyboardAsync()
{
    // The async policy makes the task start at once on its own thread; a deferred task would not
    // run until someone waited for it.
    _keyboardTask = std::async(std::launch::async, [this] {
        while (!_stop) {
            fd_set input;
            // select overwrites the set, and on Linux the timeout as well, so both are built
            // afresh in each pass. The zero timeout makes it a mere poll.
            FD_ZERO(&input);
            FD_SET(STDIN_FILENO, &input);
            timeval none{0, 0};
            if (select(STDIN_FILENO + 1, &input, nullptr, nullptr, &none) > 0) {
                // The input is left unread; that something can be read is enough. End of file
                // counts as readable too, so a standard input already at its end stops the run.
                _stop = true;
                return;
            }
            std::this_thread::sleep_for(PassPause);
        }
    });
}

void Application::SignalHandler(int signal)
{
    // SIGSEGV is tested first and so is never recorded. For others, the first exchange returns 0
    // and the handler goes on to set the flag; a second signal gets the earlier number back and
    // takes the default action.
    if (signal == SIGSEGV || _signal.exchange(signal) != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    if (_instance != nullptr)
        _instance->_stop = true;
}

// Stop has to come first, because the default action ends the process without running destructors
// or flushing streams.
void Application::EndBySignal()
{
    const int signal = _signal.load();
    Stop();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A reader is not started once stopping has begun, for example when a key was pressed during the
// flash actions.
void Application::StartReader(uint16_t interval)
{
    if (!_stop)
        _moduleService.StartReader(interval);
}

// Skips modules that are not selected and, when the boot loader is the target, those already in
// it. It ends with Stop, so callers must not start further module work afterwards.
void Application::Reset(bool toBootLoader)
{
    for (const auto& module : _moduleService.GetModules()) {
        if (!_moduleService.IsSelected(*module) || (toBootLoader && module->GetState() == ModuleState::BootLoader))
            continue;
        module->LogId(std::cout, "Reset");
        std::cout << std::endl;
        module->_system.Send(3, toBootLoader ? 1 : 0, uint32_t{1});
    }
    Stop();
}

// Selects the screen on the display object and then sends the change. The index is also kept in
// _screen as the last one set.
void Application::SetScreen(Module& module, uint8_t index)
{
    _screen = index;
    module.LogId(std::cout);
    std::cout << "SetScreen(" << unsigned(index) << ")\n";
    module._oled.SetScreen(index);
    module._oled.SendModified();
}

void Application::SetScreen(uint8_t index)
{
    for (const auto& module : _moduleService.GetModules()) {
        if (_moduleService.IsSelected(*module))
            SetScreen(*module, index);
    }
}

void Application::SetTBarScreen(Module& module, uint8_t value)
{
    module.LogId(std::cout);
    std::cout << "SetTBarScreen(" << unsigned(value) << ")\n";
    module._oled.SetBarValue(value);
}

void Application::SetTBarScreen(uint8_t value)
{
    for (const auto& module : _moduleService.GetModules()) {
        if (_moduleService.IsSelected(*module))
            SetTBarScreen(*module, value);
    }
}

// Returns the number of selected modules that were programmed. The selection is tested first, so
// other modules are never touched, and one failure does not keep the next module from being
// programmed.
int Application::EraseProgramAndVerify(const std::string& hexFile)
{
    int succeeded = 0;
    for (const auto& module : _moduleService.GetModules()) {
        if (_moduleService.IsSelected(*module) && module->ProgramFirmware(true, hexFile, true))
            ++succeeded;
    }
    return succeeded;
}

int Application::VerifyFirmware(const std::string& hexFile)
{
    int succeeded = 0;
    for (const auto& module : _moduleService.GetModules()) {
        if (_moduleService.IsSelected(*module) && module->VerifyFirmware(hexFile))
            ++succeeded;
    }
    return succeeded;
}

// Counts by selection alone, whatever state a module is in. RunActions measures the firmware
// results against it, so a selected module that could not take part counts as a failure.
int Application::SelectedCount() const
{
    int count = 0;
    for (const auto& module : _moduleService.GetModules()) {
        if (_moduleService.IsSelected(*module))
            ++count;
    }
    return count;
}

void Application::StopBootLoader()
{
    for (const auto& module : _moduleService.GetModules()) {
        if (_moduleService.IsSelected(*module))
            module->SendBootLoader(BootLoaderCommand::JMP_TO_APP, 3);
    }
}

} // namespace Oru::DevireController::Vorduc
