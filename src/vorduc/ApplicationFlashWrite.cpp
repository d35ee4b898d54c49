// Writing the icon and screen sets into the modules' OLED flash, and their exports.
#include "vorduc/Application.h"

#include "vorduc/Bmp.h"
#include "vorduc/Crc.h"
#include "vorduc/ExportImageAscii.h"
#include "vorduc/ExportImageDataC.h"
#include "vorduc/FadeBorder.h"
#include "vorduc/Flash.h"
#include "vorduc/Ico.h"
#include "vorduc/IconInfo.h"
#include "vorduc/IconType.h"
#include "vorduc/Module.h"
#include "vorduc/PrintErrorCode.h"
#include "vorduc/Progress.h"
#include "vorduc/Trace.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Oru::DevireController::Vorduc {

namespace {

namespace Export = Oru::DevireController::Vorduc::ExportImage;

// Takes icons and screens from the built-in set or from picture files, computes CRC and time stamp
// for each, prints a line, exports it in the chosen formats and writes it to the flash of the
// concerned modules. WriteDefaultIcons and WriteDefaultScreens lay out a whole set and call the
// single-picture methods, which end in the Write that takes raw bytes. _writeToDevice gates the
// device access and _exportFormat the exports, so either can run without the other. The set
// operations first erase if asked, then adjust the directories under a SavedSettings guard, which
// restores them at the end.
constexpr uint16_t IconBytes = 384;
constexpr uint16_t SectorBytes = 4096;
constexpr uint16_t FirstIconSector = 2;
// Exclusive: sector 243 is the last one that WriteDefaultIcons accepts as a start.
constexpr uint16_t IconSectorsEnd = 244;
// The highest offset at which an icon still fits, 4096 - 384. Ten icons go into a sector, the
// tenth at 3456; the next offset, 3840, is too high.
constexpr uint16_t LastIconOffset = 3712;
constexpr uint16_t FirstScreenSector = 247;
constexpr uint16_t LastScreenSector = 254;
// Inclusive, so a full set has 217 icons.
constexpr int LastIconType = 216;

// These are bits of _exportFormat and can be combined: 10 asks for text and bitmap.
constexpr uint32_t Ascii = 8;
constexpr uint32_t SourceC = 32;
constexpr uint32_t SourceCAgain = 16;
constexpr uint32_t Bitmap = 2;
constexpr uint32_t IcoFile = 4;
constexpr uint32_t Raw = 1;

// "%F %T" in local time; empty when the time cannot be converted. The pictures of a set share
// their time stamp: the last text is kept with the time and the zone it was made for.
const std::string& LocalTime(uint32_t seconds)
{
    // Needed because zero seconds with TZ unset would otherwise match the initial values and
    // return a text that was never made.
    static bool kept = false;
    static uint32_t keptSeconds = 0;
    // Empty stands for an unset TZ and "=" for one set to an empty text, so the two cases stay
    // apart.
    static std::string keptZone;
    static std::string keptText;
    const char* tz = getenv("TZ");
    // "=" and the zone, or nothing when TZ is unset; compared without making the text.
    const bool sameZone = tz != nullptr ? !keptZone.empty() && keptZone.compare(1, std::string::npos, tz) == 0
                                        : keptZone.empty();
    if (kept && keptSeconds == seconds && sameZone)
        return keptText;
    const std::string zone = tz != nullptr ? std::string("=") + tz : std::string();
    const time_t time = seconds;
    tm local{};
    char text[64];
    if (localtime_r(&time, &local) == nullptr || strftime(text, sizeof text, "%F %T", &local) == 0)
        text[0] = '\0';
    kept = true;
    keptSeconds = seconds;
    keptZone = zone;
    keptText = text;
    // The reference is to the one kept text, which a later call for another time or zone replaces.
    return keptText;
}

// The file's modification time; 0 when its status cannot be read.
uint32_t ModificationTime(const std::string& path)
{
    struct stat status{};
    if (stat(path.c_str(), &status) != 0)
        return 0;
    return static_cast<uint32_t>(status.st_mtime);
}

std::string WorkingDirectory()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

// One table entry: "    { w, h, b, type, 0xcrc4, 0xtime},  // name".
void Entry(std::ostream& info, unsigned width, unsigned height, unsigned bits, unsigned type, uint16_t crc,
           uint32_t time, const std::string& name)
{
    // Hex and the zero fill would otherwise stick to the caller's stream. The width does not need
    // saving, as it applies to the next item alone: a CRC of 0x1a prints as 0x001a, while the time
    // is not padded.
    const std::ios_base::fmtflags flags = info.flags();
    const char fill = info.fill();
    info << "    { " << std::dec << width << ", " << height << ", " << bits << ", " << type << ", 0x" << std::hex
         << std::nouppercase << std::setw(4) << std::setfill('0') << crc << ", 0x" << time << "},  // " << name
         << '\n';
    info.flags(flags);
    info.fill(fill);
}

// " 2:384 2018-02-16 08:01:20 empty_Selected": the sector right-aligned in two characters, put
// together before it goes to the stream (on the stack when it fits).
void WriteIconLine(std::ostream& os, uint16_t sector, uint16_t offset, const std::string& time, const char* name)
{
    const std::size_t nameLength = std::strlen(name);
    // Room for the spare leading character, five digits each for sector and offset, the colon, two
    // spaces and the newline, which makes 15, plus the two texts.
    const std::size_t most = 16 + time.size() + nameLength;
    char fixed[128];
    std::string longer;
    char* begin = fixed;
    if (most > sizeof fixed) {
        longer.resize(most);
        begin = &longer[0];
    }
    // Starts one character in, which leaves the place for the space that a single digit needs.
    // Five characters hold any 16-bit number, up to 65535, so the conversion cannot run out of
    // room.
    char* at = std::to_chars(begin + 1, begin + 6, sector).ptr;
    // Right-aligned in two characters: a leading space before a single digit.
    char* line = begin + 1;
    // Sector 2 has one digit, so the line begins one character earlier with a space; sector 12
    // stays where it is.
    if (at - line < 2)
        *--line = ' ';
    *at++ = ':';
    at = std::to_chars(at, at + 5, offset).ptr;
    *at++ = ' ';
    at = std::copy(time.begin(), time.end(), at);
    *at++ = ' ';
    at = std::copy(name, name + nameLength, at);
    *at++ = '\n';
    // One unformatted write, so flags, width and fill of the stream have no effect on the line.
    os.write(line, at - line);
}

// The name matches the .c file that ExportIcon or ExportImage writes for the same picture.
void Include(std::ostream& data, const std::string& name)
{
    data << "#include \"" << name << ".c\"\n";
}

// The directories and `verbose` of one set operation, put back at its end.
class SavedSettings
{
public:
    // Keeps references to the caller's strings, which must outlive the guard, and copies of their
    // present values.
    SavedSettings(std::string& input, std::string& output)
        : _input(input), _output(output), _savedInput(input), _savedOutput(output), _verbose(verbose.load())
    {
        verbose = debug.load();
    }
    // Runs on exceptions too, so default directories chosen for one set do not carry over into the
    // next operation.
    ~SavedSettings()
    {
        verbose = _verbose;
        _input = _savedInput;
        _output = _savedOutput;
    }
    SavedSettings(const SavedSettings&) = delete;
    SavedSettings& operator=(const SavedSettings&) = delete;

private:
    std::string& _input;
    std::string& _output;
    const std::string _savedInput;
    const std::string _savedOutput;
    const bool _verbose;
};

} // namespace

// Writes the same bytes to each concerned module. An error is printed and the next module still
// gets its turn, so the result is that of the last module written; it is 0 if none was concerned
// or writing is off.
int Application::Write(const std::vector<uint8_t>& data, uint16_t sector, uint16_t offset)
{
    if (!_writeToDevice)
        return 0;
    int result = 0;
    const auto size = static_cast<uint32_t>(data.size());
    // Returns false once a stop is requested, which is how a request reaches a write in progress.
    const auto progress = [this](uint16_t position) {
        WriteProgress(std::cout, position, true);
        return !_stop.load();
    };
    for (const auto& module : _moduleService.GetModules()) {
        if (!IsConcerned(*module))
            continue;
        if (verbose)
            module->LogId(std::cout, "flash ") << sector << '\n';
        result = Flash(*module).Write(sector, offset, data.data(), size, progress);
        if (result != static_cast<int>(size)) {
            module->LogId(std::cout) << " FLASHING ERROR at " << sector << ':' << offset << ' ' << result << '/'
                                     << size << '\n';
            PrintErrorCode(result);
        }
    }
    return result;
}

// Prepares one icon and returns its directory record. Errors are printed and not passed on; a
// record with width 0 means that no picture was obtained.
IconInfo Application::Write(IconType type, uint16_t sector, uint16_t offset, std::ostream& dataFile,
                            std::ostream& infoFile)
{
    IconInfo result{};
    const char* const name = IconTypeHelper::ToString(type);
    std::vector<uint8_t> pixels;
    try {
        uint32_t time = 0;
        if (_useBuiltInImages) {
            const uint8_t* icon = GetIconData(static_cast<int32_t>(type));
            pixels.assign(icon, icon + IconBytes);
            time = GetIconInfo(static_cast<int32_t>(type)).time;
        } else {
            // Plain joining: the directory must already end in a slash, which WriteDefaultIcons
            // sees to.
            const std::string path = _inputDirectory + name + _inputExtension;
            Ico::Load(path.c_str(), pixels);
            // A raw file shorter than an icon holds no picture.
            if (pixels.size() != IconBytes)
                throw std::runtime_error("cannot read " + path);
            time = ModificationTime(path);
        }
        // Done before the CRC is taken, so that the CRC covers the bytes that are exported and
        // flashed.
        if (fadeBorder)
            FadeBorder(type, pixels);
        const uint16_t crc = crc_continouscalc(0, pixels.data(), IconBytes);
        // Set before the export, so an export that throws still leaves a valid record and the icon
        // is written to the device below.
        result = IconInfo{48, 16, 4, static_cast<uint8_t>(type), crc, time};

        WriteIconLine(std::cout, sector, offset, LocalTime(time), name);

        if (_exportFormat != 0) {
            const std::string text = name;
            ExportIcon(text, pixels);
            // The two table streams are checked one by one, so one that has failed does not hold
            // up the other.
            if (dataFile.good())
                Include(dataFile, text);
            if (infoFile.good())
                Entry(infoFile, 48, 16, 4, static_cast<unsigned>(type), crc, time, text);
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
    // Width 48 is reached once the pixels are complete. After a failed load the width is 0, and
    // the flash is not written.
    if (_writeToDevice && result.width == 48)
        Write(pixels, sector, offset);
    return result;
}

IconInfo Application::Write(IconType type, uint16_t sector, uint16_t offset)
{
    // Serves as both table streams; its text is discarded on return.
    std::ostringstream dropped;
    return Write(type, sector, offset, dropped, dropped);
}

// Like the icon version, for a screen of two sectors starting at sector. A missing file or a
// number past the built-in screens gives an empty record without a message.
IconInfo Application::WriteScreen(bool erase, uint8_t screen, uint16_t sector, std::ostream& dataFile,
                                  std::ostream& infoFile)
{
    IconInfo result{};
    if (sector < FirstScreenSector)
        sector = FirstScreenSector;
    const std::string name = "screen" + std::to_string(screen);
    const std::string path = _inputDirectory + name + _inputExtension;
    // Screens take 8192 bytes, so the sector that follows belongs to the same picture and is
    // erased with it.
    if (erase && _writeToDevice)
        EraseFlash(sector, static_cast<uint16_t>(sector + 1), false);
    try {
        std::shared_ptr<Image> image;
        uint32_t time = 0;
        if (_useBuiltInImages) {
            if (screen >= GetScreenCount())
                return result;
            image = std::make_shared<Image>(256, 64, 4);
            const uint8_t* bytes = GetScreenData(screen);
            // The new image sets the number of bytes: its data size is read before assign replaces
            // the contents.
            image->data.assign(bytes, bytes + image->data.size());
            time = GetScreenInfo(screen).time;
        } else {
            time = ModificationTime(path);
            if (time == 0)
                return result;
            image = Bmp::Load(path.c_str());
        }
        // The CRC covers the screen's first sector.
        if (image->data.size() < SectorBytes)
            throw std::runtime_error("screen picture too small " + std::to_string(image->data.size()));
        // The check above guarantees the 4096 bytes that are read here.
        const uint16_t crc = crc_continouscalc(0, image->data.data(), SectorBytes);
        result = IconInfo{image->width, image->height, static_cast<uint8_t>(image->bitsPerPixel), screen, crc, time};

        {
            // The CRC is printed in hex; restoring the flags keeps later numbers on std::cout
            // decimal.
            const std::ios_base::fmtflags flags = std::cout.flags();
            std::cout << std::setw(2) << sector << ' ' << LocalTime(time) << ' ' << name << ' ' << image->width << 'x'
                      << image->height << ' ' << image->bitsPerPixel
                      << " Size=" << uint32_t(image->stride) * image->height << " bytes 0x" << std::hex << crc
                      << '\n';
            std::cout.flags(flags);
        }

        if (_exportFormat != 0) {
            ExportImage(name, *image);
            if (dataFile.good())
                Include(dataFile, name);
            if (infoFile.good())
                Entry(infoFile, image->width, image->height, image->bitsPerPixel, screen, crc, time, name);
        }
        // Inside the try block, unlike the icon version: an export that throws also skips the
        // write to the device.
        if (_writeToDevice && result.width != 0)
            Write(image->data, sector, 0);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
    return result;
}

IconInfo Application::WriteScreen(bool erase, uint8_t screen, uint16_t sector)
{
    std::ostringstream dropped;
    return WriteScreen(erase, screen, sector, dropped, dropped);
}

// Writes the icon set from firstSector on, ten icons to a sector, after raising the start to
// sector 2 and cutting the count at the end of the icon area.
void Application::WriteDefaultIcons(bool erase, uint16_t firstSector, uint16_t sectorCount)
{
    const uint32_t first = std::max<uint32_t>(firstSector, FirstIconSector);
    if (first >= IconSectorsEnd)
        throw std::logic_error("sector must be < " + std::to_string(IconSectorsEnd));
    uint32_t count = sectorCount;
    // With a start at 240 and a count of 10, four sectors remain.
    if (first + count > IconSectorsEnd)
        count = IconSectorsEnd - first;
    uint32_t icons = count * 10;
    // A count of 100 would mean 1000 icons; it is cut to the last type, 216, and to the 22 sectors
    // that 217 icons need. The count is already 22 or more here, so this does not extend the
    // range.
    if (icons > LastIconType) {
        icons = LastIconType;
        count = 22;
    }

    if (_writeToDevice) {
        // Comes before the guard below, so the erase and its verification run with the caller's
        // directories and verbose.
        if (erase)
            EraseFlash(static_cast<uint16_t>(first), static_cast<uint16_t>(first + count), true);
        // One block addressed to sector 1 precedes the icons.
        uint8_t block[Module::ReportSize] = {5, 0, 61, 1, 0, 0, 0};
        std::vector<uint8_t> reply;
        for (const auto& module : _moduleService.GetModules())
            if (IsConcerned(*module))
                module->SendAndLogAck(block, sizeof block, reply, 10, 26000);
        if (verbose)
            std::cout << "Writing oled to flash " << first << "->" << first + count << '\n';
    }

    // From here on the directories can be changed freely; the guard puts them back when the method
    // ends.
    const SavedSettings saved(_inputDirectory, _outputDirectory);
    if (!_useBuiltInImages) {
        if (_inputDirectory.empty())
            _inputDirectory = "../icons/";
        else if (_inputDirectory.back() != '/')
            _inputDirectory += '/';
        if (_inputExtension.empty())
            _inputExtension = ".bmp";
        std::cout << "Read icon " << _inputExtension << " files " << _inputDirectory << '\n';
    } else {
        std::cout << "Read embedded icons \n";
    }
    if (_exportFormat != 0) {
        if (_outputDirectory.empty())
            _outputDirectory = WorkingDirectory() + "/../icons_c/";
        std::cout << "Export to " << _outputDirectory << '\n';
    }

    std::ofstream dataFile;
    std::ofstream infoFile;
    // The two table files are opened for the C source formats alone, and the same flag pairs Open
    // with Close.
    const bool tables = (_exportFormat & (SourceC | SourceCAgain)) != 0;
    if (tables)
        Export::DataC::Open(_outputDirectory, "Icon", 48, dataFile, infoFile);

    uint32_t sector = first;
    uint32_t offset = 0;
    uint32_t handled = 0;
    for (uint32_t type = 0; type <= icons; ++type) {
        if (_stop.load())
            break;
        // Checked before each icon, so no icon crosses a sector boundary: after the tenth the
        // offset is 3840, and the eleventh starts the next sector at 0.
        if (offset > LastIconOffset) {
            ++sector;
            offset = 0;
        }
        // The offset advances whatever happens to the icon, so each type has a fixed place: with a
        // start at sector 2, type 25 lies in sector 4 at offset 1920.
        Write(static_cast<IconType>(type), static_cast<uint16_t>(sector), static_cast<uint16_t>(offset), dataFile,
              infoFile);
        offset += IconBytes;
        ++handled;
    }

    // Also reached after a stop, so tables that were opened are closed.
    if (tables)
        Export::DataC::Close("Icon", 16, dataFile, infoFile);
    // Rounds up to whole sectors: 217 icons give 22.
    if (!debug)
        std::cout << "write " << handled << " icons " << (handled + 9) / 10 << " sectors.\n";
}

// Writes screens 0, 1, 2 and so on at every second sector from the start. Limits are adjusted as
// in ReadScreens: a start below 247 is raised, and an end outside the range becomes 254.
void Application::WriteDefaultScreens(bool erase, uint16_t firstSector, uint16_t lastSector)
{
    const uint32_t first = std::max<uint32_t>(firstSector, FirstScreenSector);
    uint32_t last = lastSector;
    if (last < first || last > LastScreenSector)
        last = LastScreenSector;

    if (_writeToDevice) {
        if (erase)
            EraseFlash(static_cast<uint16_t>(first), static_cast<uint16_t>(last), false);
        if (verbose)
            std::cout << "Writing oled screen to flash " << first << "->" << last << '\n';
    }
    SetScreen(0);

    const SavedSettings saved(_inputDirectory, _outputDirectory);
    if (!_useBuiltInImages) {
        if (_inputDirectory.empty())
            _inputDirectory = "../screens/";
        else if (_inputDirectory.back() != '/')
            _inputDirectory += '/';
        if (_inputExtension.empty())
            _inputExtension = ".bmp";
        std::cout << "Read screens " << _inputExtension << " files " << _inputDirectory << '\n';
    } else {
        std::cout << "Read embedded screens \n";
    }
    if (_exportFormat != 0) {
        if (_outputDirectory.empty())
            _outputDirectory = WorkingDirectory() + "/../screens_c/";
        std::cout << "Export to " << _outputDirectory << '\n';
    }

    std::ofstream dataFile;
    std::ofstream infoFile;
    const bool tables = (_exportFormat & (SourceC | SourceCAgain)) != 0;
    if (tables)
        Export::DataC::Open(_outputDirectory, "Screen", 256, dataFile, infoFile);

    uint32_t sector = first;
    // Passes false for erase because the whole range was erased above if asked. A screen without a
    // picture still uses up its two sectors, so screen n stays at first + 2n.
    for (uint32_t screen = 0; !_stop.load() && sector <= last; sector += 2, ++screen)
        WriteScreen(false, static_cast<uint8_t>(screen), static_cast<uint16_t>(sector), dataFile, infoFile);

    if (tables)
        Export::DataC::Close("Screen", 64, dataFile, infoFile);
    if (!debug)
        std::cout << "write " << sector - first << " screen sectors.\n";
}

// Saves one icon once for each format bit that is set. The name is added directly to the output
// directory, and the suffix tells the formats apart.
void Application::ExportIcon(const std::string& name, const std::vector<uint8_t>& pixels)
{
    if (_exportFormat == 0)
        return;
    const std::string base = _outputDirectory + name;
    if (_exportFormat & Ascii) {
        // The text export works on a fixed 48 x 16 picture with 24 bytes to a row, so another size
        // is refused. The icon version of Write catches this exception.
        if (pixels.size() != IconBytes)
            throw std::runtime_error("wrong ico size " + std::to_string(pixels.size()));
        Export::Ascii::Save((base + ".ico.txt").c_str(), pixels, 48, 16, 24, '+', ' ');
    }
    if (_exportFormat & SourceC)
        Export::DataC::Save((base + ".c").c_str(), pixels);
    if (_exportFormat & SourceCAgain)
        Export::DataC::Save((base + ".c").c_str(), pixels);
    if (_exportFormat & Bitmap)
        Bmp::Save((base + ".bmp").c_str(), pixels, 48, 16, 4);
    if (_exportFormat & IcoFile)
        Ico::Save((base + ".ico").c_str(), pixels);
    if (_exportFormat & Raw)
        Ico::Save((base + ".raw").c_str(), pixels);
}

// Takes the dimensions from the image, so unlike ExportIcon it is not tied to one picture size.
void Application::ExportImage(const std::string& name, const Image& image)
{
    const std::string base = _outputDirectory + name;
    if (_exportFormat & Ascii)
        Export::Ascii::Save((base + ".ico.txt").c_str(), image.data, image.width, image.height, image.stride, '+',
                                 ' ');
    if (_exportFormat & SourceC)
        Export::DataC::Save((base + ".c").c_str(), image.data, image.width, image.height, image.stride);
    if (_exportFormat & Bitmap)
        Bmp::Save((base + ".bmp").c_str(), image.data, image.width, image.height, image.bitsPerPixel);
    if (_exportFormat & IcoFile)
        Ico::Save((base + ".ico").c_str(), image.data);
    if (_exportFormat & Raw)
        Ico::Save((base + ".raw").c_str(), image.data);
}

// Lists the types without a display, so a module type added later counts as having one until it is
// named here.
bool Application::HasDisplay(const Module& module)
{
    const ModuleType type = module.GetType();
    return type != ModuleType::D_Jog && type != ModuleType::E_10Buttons && type != ModuleType::F_4Buttons;
}

// The common test for the writing methods; EraseFlash checks the selection alone and leaves the
// display test to EraseSkivel.
bool Application::IsConcerned(const Module& module) const
{
    return HasDisplay(module) && _moduleService.IsSelected(module);
}

} // namespace Oru::DevireController::Vorduc
