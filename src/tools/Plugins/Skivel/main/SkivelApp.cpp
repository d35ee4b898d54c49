// The OLED pack flashing program's options, pack loading, module runs, finished callbacks and time-outs.
#include "Skivel/main/SkivelApp.h"

#include "Skivel/ProgressFile.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/Flash.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/ResourcesLibrary/Image/ImageFormat.h"
#include "Oru/ResourcesLibrary/Image/Input.h"
#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"
#include "Oru/Wy/Core/DecimalOption.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <istream>
#include <utility>

namespace Oru::DevireController::Sample {

using Features::ILedsFeature;
using Features::JobStatus;
using Features::SystemColor;
using Oru::ResourcesLibrary::OledPackHeader;
using Oru::ResourcesLibrary::ResourcesLibraryException;
using Oru::ResourcesLibrary::SkivelPack;
using Oru::Wy::Core::MutexLock;

namespace {

// The process status of the exiting time-out: -2.
constexpr int ExitingStatus = 254;

// Each byte goes through unsigned char because tolower is undefined for the negative values a
// plain char can hold.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// From the last '.' to the end; empty when there is no '.', it ends the
// argument or a '/' follows it.
std::string Extension(const std::string& argument)
{
    // The last dot decides: "a.b.pack" gives ".pack". In "../icons" a slash follows the last dot,
    // so the dots of a directory are not taken for an extension.
    const std::size_t dot = argument.rfind('.');
    if (dot == std::string::npos || dot + 1 == argument.size() || argument.find('/', dot) != std::string::npos)
        return "";
    return argument.substr(dot);
}

// The input file opened by its real path (links followed to their end) when it is a regular
// file; -1 with the reason, naming the file, otherwise.
int OpenInput(const std::string& path, std::string& problem)
{
    // With a null buffer realpath allocates its result, which is why it is freed below. When it
    // fails, as for a missing file, the path is tried as given, so that the open itself supplies
    // the reason.
    char* const resolved = realpath(path.c_str(), nullptr);
    const std::string real = resolved != nullptr ? resolved : path;
    std::free(resolved);
    return Oru::Wy::Qt::Core::OpenRegularFile(real, O_RDONLY, 0, Oru::Wy::Qt::Core::FileAccess::Any, &problem);
}

// The innermost text of an exception and those nested in it.
std::string InnermostText(const std::exception& error)
{
    // rethrow_if_nested does nothing when no exception is nested, and control then falls through
    // to this error's own text. Otherwise each call goes one level deeper. A nested object that is
    // not a std::exception has no text to give, so the text of the level around it is used.
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& nested) {
        return InnermostText(nested);
    } catch (...) {
    }
    return error.what();
}

// Text without a leading number converts to 0 and so means off: "1" and "2" give true, "0" and
// "no" give false.
bool On(const char* value)
{
    return std::strtol(value, nullptr, 10) != 0;
}

// A number in minimum..maximum into a 16-bit option; false leaves the option as it was.
bool ReadDecimal(const char* text, int64_t minimum, int64_t maximum, uint16_t& option)
{
    // The number is read into 64 bits and checked against the range before it is narrowed. The
    // callers' bounds must therefore fit 16 bits, or the cast would change the value.
    int64_t value = 0;
    if (!Oru::Wy::Core::ReadDecimal(text, minimum, maximum, value))
        return false;
    option = static_cast<uint16_t>(value);
    return true;
}

} // namespace

// The reporter keeps references to the pack and the file factory. Both are declared before it in
// the class, so they are constructed first and destroyed last; keep that order when moving
// members.
SkivelApp::SkivelApp(int argc, char** argv, std::string progressPath,
                     std::shared_ptr<Oru::Wy::Qt::Core::ITextFileFactory> files)
    : Application(argc, argv, "SkivelApp", true, true, "/usr/share/config/devire-log.cfg"),
      _files(files ? std::move(files) : std::make_shared<Tools::ProgressFileFactory>()),
      _progress(_pack, *_files, std::cout, std::move(progressPath))
{
}

// Both tasks use this object, so they must have ended before its members go. The futures are moved
// out under the lock and waited for without it, because the detection task takes the same mutex
// and would otherwise never finish.
SkivelApp::~SkivelApp()
{
    std::future<void> exiting;
    std::future<void> detection;
    {
        MutexLock lock(_timeoutMutex);
        _destroying = true;
        exiting = std::move(_exitingTimeout);
        detection = std::move(_detectionTimeout);
    }
    // No task starts from here on; the exiting one may still end the process.
    if (exiting.valid())
        exiting.wait();
    if (detection.valid())
        detection.wait();
    // The tools were given the pack, and the map holding them is declared before the pack, so it
    // would be destroyed after it. Emptying both containers here drops the program's hold on the
    // tools while the pack still exists.
    MutexLock lock(_mutex);
    _pendingJobs.clear();
    _replacedJobs.clear();
}

// --- Options ---

int SkivelApp::Parse(int argc, char** argv)
{
    // The base class goes through the whole line first. Its result is returned unless a number is
    // refused here, which makes the result 1. A refusal does not end the loop, so the arguments
    // after it are still read.
    const int result = Application::Parse(argc, argv);
    bool refused = false;
    for (int i = 1; argv != nullptr && i < argc && argv[i] != nullptr; ++i) {
        const std::string argument = argv[i];
        // At most two leading dashes are dropped and case is ignored: "force", "-force" and
        // "--Force" are the same word, while "---force" leaves "-force", which matches no option.
        std::size_t skip = 0;
        if (skip < argument.size() && argument[skip] == '-') {
            ++skip;
            if (skip < argument.size() && argument[skip] == '-')
                ++skip;
        }
        const std::string word = Lower(argument.substr(skip));
        const bool hasNext = i + 1 < argc && argv[i + 1] != nullptr;
        // A flag word takes the argument after it as its value, whatever that holds; as the last
        // argument it means on.
        const auto flag = [&](bool& option) { option = hasNext ? On(argv[++i]) : true; };
        // Only a leading digit makes the next argument a number. In "sector oled.pack" the sector
        // becomes 2 and the path is left for the next round of the loop, where it is read as the
        // pack.
        const bool nextIsNumber = hasNext && std::isdigit(static_cast<unsigned char>(argv[i + 1][0]));
        if (word == "monitoring") {
            flag(_monitoring);
        } else if (word == "verbose") {
            flag(_verbose);
        } else if (word == "export") {
            flag(_export);
        } else if (word == "dump") {
            flag(_dump);
        } else if (word == "blink") {
            flag(_blink);
        } else if (word == "sector") {
            // A sector of the flash; a number outside it is refused, not wrapped.
            if (!nextIsNumber)
                _sector = 2;
            else if (!ReadDecimal(argv[++i], 0, OledPackHeader::MaxSectorCount - 1, _sector))
                refused = RefuseOption(argument + " " + argv[i]) != 0;
        } else if (word == "count") {
            // The erase takes the count in 8 bits.
            if (nextIsNumber && !ReadDecimal(argv[++i], 0, UINT8_MAX, _count))
                refused = RefuseOption(argument + " " + argv[i]) != 0;
        } else if (word == "clear") {
            _clear = true;
        } else if (word == "force") {
            _force = true;
        } else {
            // Whatever is no option word is judged by its ending. The last pack and the last
            // bitmap named win. An argument with another extension passes silently, one with none
            // is named on standard error, and neither changes the result.
            const std::string extension = Lower(Extension(argument));
            if (extension == ".pack")
                _packPath = argument;
            else if (extension == ".bmp")
                _bitmapPath = argument;
            else if (extension.empty())
                std::cerr << "undefined parameter " << argument;
        }
    }
    return refused ? 1 : result;
}

void SkivelApp::ShowHelp()
{
    std::cout << HelpText;
    Application::ShowHelp();
}

void SkivelApp::Banner()
{
    ORU_LOG_DEBUG(_logger, "Checking device");
}

// --- Set-up ---

int SkivelApp::Initialize()
{
    const int result = Application::Initialize();
    // A clear needs no pack, so none is loaded. A sector of 0 counts as not given. Without options
    // the clear covers 255 sectors from sector 1; with sector 200 alone the count becomes 56,
    // which again ends at sector 255.
    if (_clear) {
        if (_sector == 0)
            _sector = 1;
        if (_count == 0)
            _count = static_cast<uint16_t>(256 - _sector);
    } else if (result == 0 && !_export && !_dump) {
        // A bitmap wins over a pack when both were named. Export and dump load neither.
        if (!_bitmapPath.empty())
            LoadBmp();
        else
            LoadPack();
    }
    // The reporter gets the options only now, since the defaults of a clear are filled in above
    // and its percentages divide by the count. A load that throws skips this call and the
    // detection time-out.
    _progress.SetOptions(_sector, _count, _clear);
    StartModuleDetectionTimeout();
    return result;
}

void SkivelApp::LoadPack()
{
    // A library error stops the program and goes on as a controller exception with the cause
    // nested inside. Other exceptions are reported too, but leave unchanged and without a call to
    // Stop. The library's handler must stay first, since the general one would catch its
    // exceptions as well.
    try {
        _pack.Load(_packPath);
    } catch (const ResourcesLibraryException& error) {
        ReportUnreadable("Unable to load icons file " + _packPath, _packPath, error);
        Stop();
        std::throw_with_nested(DevireControllerException(ORU_SOURCE_INFO, "Unable to load icons file " + _packPath));
    } catch (const std::exception& error) {
        ReportUnreadable("Unable to load icons file " + _packPath, _packPath, error);
        throw;
    }
}

void SkivelApp::ReportUnreadable(const std::string& what, const std::string& path, const std::exception& error)
{
    // The logger may be missing: the user learns from standard error which file failed and why.
    std::string problem;
    // The file is opened once more only to choose the reason. If that fails, as for a missing
    // file, the reason for the failed open is shown; if it succeeds, the content was at fault and
    // the load error's innermost text is shown.
    const int fd = OpenInput(path, problem);
    if (fd >= 0)
        close(fd);
    std::cerr << what + ": " + (fd < 0 ? problem : InnermostText(error)) + '\n' << std::flush;
}

void SkivelApp::LoadBmp()
{
    constexpr uint32_t SectorSize = OledPackHeader::SectorSize;
    constexpr uint32_t ScreenBytes = OledPackHeader::SectorsPerScreen * SectorSize;
    // Makes OnReady choose Write over Update. The header built below carries the same versions for
    // every picture.
    _force = true;
    try {
        std::unique_ptr<ResourcesLibrary::Image::Input> input = ResourcesLibrary::Image::Input::Create(_bitmapPath.c_str());
        if (!input)
            throw ResourcesLibraryException(ORU_SOURCE_INFO, "No reader for " + _bitmapPath);
        // Read only from a regular file: a FIFO would hold the open or the reads for good.
        std::string problem;
        const int fd = OpenInput(_bitmapPath, problem);
        if (fd < 0)
            throw ResourcesLibraryException(ORU_SOURCE_INFO, problem);
        // The buffer closes the descriptor.
        __gnu_cxx::stdio_filebuf<char> file(fd, std::ios::in | std::ios::binary);
        std::istream stream(&file);
        const ResourcesLibrary::Image::MutableImage image = input->Load(stream, _bitmapPath.c_str());
        const ResourcesLibrary::Image::ImageInfo& info = image.Info();
        const std::vector<uint8_t>& pixels = image.Data();
        // Only two sizes are accepted: 256x64 is a screen, 8192 bytes at 4 bits per pixel, and
        // 48x16 is one icon.
        const bool screen = info.HasDimensions(256, 64);
        const bool icon = info.HasDimensions(48, 16);
        // A screen image of fewer than 4 bits per pixel cannot fill its two sectors.
        if ((!screen && !icon) || (screen && pixels.size() < ScreenBytes)) {
            throw ResourcesLibraryException(
                ORU_SOURCE_INFO, "Wrong image " + std::to_string(info.width) + "x" + std::to_string(info.height) + " " +
                                     std::to_string(ResourcesLibrary::Image::ImageFormatHelper::BitsPerPixel(info.format)) +
                                     " " + _bitmapPath);
        }
        OledPackHeader header;
        header.headerVersion = 0;
        header.dataVersion = 0x00000100;
        header.iconsSector = 2;
        // Exactly one of the two counts is 1. The progress percentage is derived from them: an
        // icon gives a total of 1 + 0 + 1 = 2 steps, a screen 0 + 2 + 1 = 3.
        header.iconsCount = icon ? 1 : 0;
        header.screensCount = screen ? 1 : 0;
        SkivelPack pack;
        pack.ReplaceHeader(header);
        if (screen) {
            pack.SetScreens(pixels);
        } else {
            // The icon's pixel bytes open its sector, behind a header sector
            // as the icon splitter expects; the rest of the sector stays 0.
            std::vector<uint8_t> bytes(2 * SectorSize, 0);
            // The smaller of the two sizes is copied: a picture with more bytes than one icon is
            // cut off, and one with fewer is not read past its end.
            std::copy_n(pixels.begin(), std::min<std::size_t>(pixels.size(), OledPackHeader::IconSize),
                        bytes.begin() + SectorSize);
            pack.SetIcons(bytes);
        }
        // The member is replaced only once the new pack is complete, so a failure above leaves it
        // as it was. It stays the same object, which keeps the reporter's reference valid.
        _pack = std::move(pack);
    } catch (const ResourcesLibraryException& error) {
        ReportUnreadable("Unable to load oled bmp file " + _bitmapPath, _bitmapPath, error);
        Stop();
        std::throw_with_nested(DevireControllerException(ORU_SOURCE_INFO, "Unable to load oled bmp file " + _bitmapPath));
    }
}

// SkivelProgress makes the same choice for its percentages. The two must stay alike, or progress
// would be counted from another sector than the one the tools are given.
uint16_t SkivelApp::IconsSector() const
{
    return _sector != 0 ? _sector : static_cast<uint16_t>(_pack.Header().iconsSector);
}

// --- Hooks ---

void SkivelApp::Stopping()
{
    StartExitingTimeout();
}

void SkivelApp::Idle()
{
    Application::Idle();
    // True from the third finished report on, failed ones included. It can hold on several passes;
    // repeated stops are harmless to the exiting time-out, which starts once.
    if (_controller && _finishedCount.load() > ExpectedModules - 1)
        Stop();
}

bool SkivelApp::OnConnected(const std::shared_ptr<Module>& module)
{
    return module->Has<Features::Flash>();
}

void SkivelApp::OnDisconnected(Module& module)
{
    Application::OnDisconnected(module);
    // Only modules with a flash count, as in OnReady, so that the exiting time-out compares like
    // with like.
    if (module.Has<Features::Flash>())
        ++_disconnectedCount;
}

void SkivelApp::SetFullscreen(Module& module)
{
    if (!module.Has<Features::OledFeature>())
        return;
    Features::OledFeature& oled = module.Get<Features::OledFeature>();
    oled.ShowFullscreen(0);
    oled.SetProgress(0);
    oled.SetProgressDirty(true);
}

void SkivelApp::StartBlinking(Module& module)
{
    if (!_blink || !module.Has<ILedsFeature>())
        return;
    ILedsFeature& leds = module.Get<ILedsFeature>();
    // Green marks a run that only reads the flash, red one that changes it. OnFinished ends the
    // blinking by setting both colours to black.
    const SystemColor alternate = _export || _dump ? SystemColor::Green : SystemColor::Red;
    leds.Set(0, leds.GetPalette()[SystemColor::Black], leds.GetPalette()[alternate]);
}

void SkivelApp::OnReady(Module& module)
{
    if (!module.Has<Features::Flash>())
        return;
    // Counted before any work starts: the detection time-out asks how many modules became ready,
    // not how many are done.
    ++_readyCount;
    Application::OnReady(module);
    SetFullscreen(module);
    StartBlinking(module);
    Features::Flash& flash = module.Get<Features::Flash>();
    const std::string id = module.GetId();
    // A dump prints to standard output, where both reporters write too, so it gets none.
    // Monitoring is tested first because verbose is on by default and would otherwise hide it.
    if (!_dump) {
        if (_monitoring) {
            flash.OnProgress([id](uint16_t sector, uint16_t offset) {
                Tools::SkivelProgress::Monitor(std::cout, id, sector, offset, IsDebuggerPresent());
            });
        } else if (_verbose) {
            flash.OnProgress([this](uint16_t sector, uint16_t offset) { _progress.OnProgress(sector, offset); });
        }
    }
    // The callback keeps this plain pointer, so the module must still exist when its tool reports.
    Module* const raw = &module;
    auto tool = std::make_shared<Tools::Skivel>(
        id, flash, _pack, [this, raw](JobStatus status) { OnFinished(*raw, status); }, IconsSector(), _logger);
    // The entry must exist before a job starts. If a job finished first, its removal would find
    // nothing and the entry added afterwards would stay until the program ends.
    AddPendingJob(id, tool);
    // One action per module, in this order of precedence: export, dump, clear, write. The cast of
    // the count loses nothing, since the option is limited to 255 and the default is worked out to
    // fit.
    if (_export) {
        tool->Export();
    } else if (_dump) {
        tool->Dump(std::cout);
    } else if (_clear) {
        tool->Clear(_sector, static_cast<uint8_t>(_count));
    } else {
        ORU_LOG_INFO(_logger, id << " Flash icons on module " << module.GetName());
        if (_force)
            tool->Write();
        else
            tool->Update();
    }
}

void SkivelApp::OnFinished(Module& module, JobStatus status)
{
    const std::string id = module.GetId();
    // A failure sets the exit code but does not stop the other modules; the job still counts as
    // finished below.
    if (status != JobStatus::Success) {
        ORU_LOG_ERROR(_logger, id << " Error(s) occcured when flashing module " << module.GetName());
        SetExitCode(-1);
    }
    if (_blink && module.Has<ILedsFeature>()) {
        ILedsFeature& leds = module.Get<ILedsFeature>();
        leds.Set(0, leds.GetPalette()[SystemColor::Black], leds.GetPalette()[SystemColor::Black]);
    }
    // May release the tool that calls this; nothing of it is touched afterwards.
    RemovePendingJob(id);
}

void SkivelApp::AddPendingJob(const std::string& id, const std::shared_ptr<Tools::Skivel>& tool)
{
    MutexLock lock(_mutex);
    std::shared_ptr<Tools::Skivel>& entry = _pendingJobs[id];
    // The old tool is stored before its entry is overwritten, so it is not without an owner in
    // between. Adding the same tool again keeps nothing extra.
    if (entry && entry != tool)
        _replacedJobs.push_back(entry);
    entry = tool;
}

void SkivelApp::RemovePendingJob(const std::string& id)
{
    std::shared_ptr<Tools::Skivel> released;
    {
        MutexLock lock(_mutex);
        const auto found = _pendingJobs.find(id);
        if (found != _pendingJobs.end()) {
            released = std::move(found->second);
            _pendingJobs.erase(found);
        }
        // Idle reads this counter without the lock, hence its atomic type.
        ++_finishedCount;
    }
    // The tool, when this was its last owner, ends here, outside the lock.
}

// --- Time-outs ---

void SkivelApp::StartModuleDetectionTimeout()
{
    // An earlier task ends outside the lock, which it may take.
    std::future<void> earlier;
    MutexLock lock(_timeoutMutex);
    if (_destroying)
        return;
    // The destructor of a future from std::async may wait for its task. The local is declared
    // before the lock and so destroyed after it, when the mutex is free again.
    earlier = std::move(_detectionTimeout);
    _detectionTimeout = std::async([this] {
        _event.WaitOne(std::chrono::milliseconds(TimeoutMilliseconds));
        OnModuleDetectionTimeout();
    });
}

void SkivelApp::StartExitingTimeout()
{
    MutexLock lock(_timeoutMutex);
    if (_destroying || _exitingStarted)
        return;
    // Set under the same lock as the test above, so two simultaneous stops cannot both start a
    // task. It also silences a detection time-out that fires later.
    _exitingStarted = true;
    _exitingTimeout = std::async([this] {
        _event.WaitOne(std::chrono::milliseconds(TimeoutMilliseconds));
        OnExitingTimeout();
    });
}

void SkivelApp::OnModuleDetectionTimeout()
{
    {
        // The lock covers only the test. Stop, called below, leads to StartExitingTimeout, which
        // takes the same mutex, so holding it until then would block this thread on itself.
        MutexLock lock(_timeoutMutex);
        if (_destroying || _exitingStarted)
            return;
    }
    // With two modules ready the test fails, "2/3" is logged and the program stops; with three the
    // task ends without a trace.
    if (_readyCount.load() > ExpectedModules - 1)
        return;
    ORU_LOG_ERROR(_logger, "Missing modules " << _readyCount.load() << "/" << ExpectedModules);
    SetExitCode(-2);
    Stop();
}

void SkivelApp::OnExitingTimeout()
{
    if (_disconnectedCount.load() > ExpectedModules - 1)
        return;
    ORU_LOG_ERROR(_logger, "Cannot stop modules " << _disconnectedCount.load() << "/" << ExpectedModules);
    // The process ends from this thread while the main thread may be in
    // destructors: no exit handlers, only the streams and the terminal.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    // Input flags of 0 are taken to mean that no terminal settings were saved. They are put back
    // here because _exit runs no destructor that could do it.
    if (_savedTerminal.c_iflag != 0)
        tcsetattr(STDIN_FILENO, TCSANOW, &_savedTerminal);
    _exit(ExitingStatus);
}

} // namespace Oru::DevireController::Sample
