// The simulated panel: modules from the environment, the scenario file, the scenario clock and the control FIFO.
#include "support/SimulatedUsb/SimulatedPanel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

namespace Oru::Testing {

namespace {

using Record = PanelModule::Record;

// A letter's index is its type value, in the order of KeysOfType: E is 5. MakeModules relies on
// that.
constexpr char TypeLetters[] = "AGBCDEF";
// The legacy panel: types E, A, B, C, D at their positions.
constexpr uint8_t LegacyTypes[] = {5, 0, 2, 3, 4};
// Runs parallel to LegacyTypes and needs the same length, because MakeModules reads both with one
// index.
constexpr uint8_t LegacyPositions[] = {2, 14, 10, 6, 2};
// The panel simulator's positions for listed modules, in turn.
constexpr uint8_t ListedPositions[] = {14, 10, 6, 2};

// How long a module is off the bus while it re-enumerates.
constexpr std::chrono::milliseconds ReenumerationDelay{200};
// The position letters start after the seven characters of "0x0005 ", so "0x0005 BRI" becomes
// "0x0005 boot BRI".
constexpr std::size_t BootAt = 7;
const std::string BootWord = "boot ";

// The length check comes first because compare throws when its start lies beyond the end of the
// text, and a scenario can set a product of any length.
bool IsBootProduct(const std::string& product)
{
    return product.size() >= BootAt && product.compare(BootAt, BootWord.size(), BootWord) == 0;
}

// Asking for the state the name already shows changes nothing, so the word is neither doubled nor
// cut twice. A product too short to hold it is returned as it is.
std::string ProductIn(std::string product, bool bootLoader)
{
    if (product.size() < BootAt)
        return product;
    if (bootLoader && !IsBootProduct(product))
        product.insert(BootAt, BootWord);
    else if (!bootLoader && IsBootProduct(product))
        product.erase(BootAt, BootWord.size());
    return product;
}

// The bits add up to the position: 14 is 8 + 4 + 2 and reads TLI, 10 is TRI, 6 is BLI and 2 is
// BRI.
constexpr uint8_t TopBit = 8;
constexpr uint8_t LeftBit = 4;
constexpr uint8_t InternalBit = 2;

// A variable that is unset and one that is set to nothing look the same to the callers, which test
// for an empty string.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Any run of white space separates words, so a blank line gives none and a carriage return at the
// end of a line disappears.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream stream(line);
    return {std::istream_iterator<std::string>(stream), std::istream_iterator<std::string>()};
}

// The whole word as a number in [low, high].
bool ReadNumber(const std::string& word, long low, long high, long& value)
{
    // strtol would read an empty word as 0 and leave the end pointer on the terminator, which
    // passes the test below.
    if (word.empty())
        return false;
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so an older error
    // would spoil a good number.
    errno = 0;
    value = std::strtol(word.c_str(), &end, 10);
    // The end pointer has to stand on the terminator, which refuses "12x". The value is written
    // even when the result is false.
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// "0x0005 BRI": the type in hexadecimal and the position's letters.
std::string ProductOf(uint8_t type, uint8_t position)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X %c%c%c", type, (position & TopBit) != 0 ? 'T' : 'B',
                  (position & LeftBit) != 0 ? 'L' : 'R', (position & InternalBit) != 0 ? 'I' : 'E');
    return text;
}

// Hardware 12345 and firmware 1.1.21, as the legacy panel's modules have.
Record RecordOf(uint8_t type, uint8_t position, const std::string& serial)
{
    // Zeroed first, so a short serial is followed by zeros; a longer one is cut to the field.
    Record record{};
    record.type[0] = type;
    record.position = position;
    std::memcpy(record.serial, serial.data(), std::min(serial.size(), sizeof record.serial));
    // Copies as many bytes as the field has, so the field may not be larger than the literal's six
    // bytes with its terminator.
    std::memcpy(record.hardwareVersion, "12345", sizeof record.hardwareVersion);
    // Lowest part first: 0x15 is 21, then minor 1 and major 1. PanelModule::SetBootLoader takes
    // major and minor from the last two.
    record.softwareVersion[0] = 0x15;
    record.softwareVersion[1] = 0x01;
    record.softwareVersion[2] = 0x01;
    return record;
}

// Each byte brings its own leading blank, so the recorder's "out 1" and the bytes 03 01 00 join to
// "out 1 03 01 00".
std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t byte : bytes) {
        text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

} // namespace

// The order matters: the scenario refers to modules by number, so they exist first; it names the
// image files and products, so flash and boot state follow it; and a module joins the bus only
// when its state is complete. The timed actions and the FIFO's reader wait for Start.
SimulatedPanel::SimulatedPanel()
{
    if (const std::string record = Environment("ORU_SIMULATED_RECORD"); !record.empty()) {
        // Opened for appending, so a panel made anew with the same file adds to the earlier lines.
        _record = std::fopen(record.c_str(), "a");
        if (_record == nullptr)
            std::cerr << "simulated USB: cannot open the record file " << record << ": " << std::strerror(errno)
                      << std::endl;
    }
    MakeModules();
    if (const std::string scenario = Environment("ORU_SIMULATED_SCENARIO"); !scenario.empty())
        ReadScenario(scenario);
    // The traffic of a long run is not kept.
    _library->SetTransferRecording(false);
    for (Slot& slot : _slots) {
        LoadFlash(slot);
        slot.module->SetBootLoader(IsBootProduct(slot.device.strings[2]));
        slot.plugged = _library->AddDevice(slot.device, slot.module);
    }
    MakeFifo();
}

SimulatedPanel::~SimulatedPanel()
{
    ShutDown();
}

void SimulatedPanel::ShutDown()
{
    // The destructor calls this too, so after an explicit shut-down the second call does nothing.
    std::call_once(_shutDown, [this] { StopThreads(); });
}

// Threads end first, then what they use is closed, then the images are saved. Closing the
// descriptors before the joins would take them from ReadFifo while it polls them.
void SimulatedPanel::StopThreads()
{
    {
        // Set under the mutex the waits use, so that a thread about to sleep cannot miss it.
        std::lock_guard<std::mutex> lock(_clockMutex);
        _stopping = true;
    }
    _clockWake.notify_all();
    if (_stopPipe[1] >= 0) {
        const char byte = 0;
        // The byte makes the stop pipe readable, which ends ReadFifo's poll; that poll has no
        // time-out.
        [[maybe_unused]] const ssize_t written = write(_stopPipe[1], &byte, 1);
    }
    if (_clock.joinable())
        _clock.join();
    std::vector<std::thread> reenumerations;
    {
        std::lock_guard<std::mutex> lock(_clockMutex);
        // Taken out under the lock but joined without it, because these threads need _clockMutex
        // to leave their wait. Reenumerate adds no more once _stopping is set.
        reenumerations.swap(_reenumerations);
    }
    for (std::thread& thread : reenumerations)
        thread.join();
    if (_reader.joinable())
        _reader.join();
    for (const int fd : {_fifo, _stopPipe[0], _stopPipe[1]}) {
        if (fd >= 0)
            close(fd);
    }
    if (!_fifoPath.empty())
        unlink(_fifoPath.c_str());
    if (_janitor >= 0) {
        // The FIFO is gone: the janitor ends without touching the path.
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(_janitor, &byte, 1);
        close(_janitor);
        _janitor = -1;
        // Collects the child, so that no zombie stays behind while the program goes on.
        waitpid(_janitorPid, nullptr, 0);
    }
    SaveFlash();
    std::lock_guard<std::mutex> lock(_recordMutex);
    if (_record != nullptr)
        std::fclose(_record);
    // A report that still arrives finds no file, and Record drops its line.
    _record = nullptr;
}

// Without a list the legacy panel is built. With one, a refused item is reported and takes no
// position: "E,A,X,B" gives E 14, A 10 and B 6. A fifth module starts again at 14.
void SimulatedPanel::MakeModules()
{
    std::vector<std::pair<uint8_t, uint8_t>> modules;
    const std::string letters = Environment("ORU_SIMULATED_MODULES");
    if (letters.empty()) {
        for (std::size_t i = 0; i < std::size(LegacyTypes); ++i)
            modules.emplace_back(LegacyTypes[i], LegacyPositions[i]);
    } else {
        std::istringstream stream(letters);
        std::string item;
        while (std::getline(stream, item, ',')) {
            const char* const found = item.size() == 1 ? std::strchr(TypeLetters, item[0]) : nullptr;
            // strchr also finds the terminator, so a zero character would otherwise pass as a
            // type.
            if (found == nullptr || item[0] == '\0') {
                Complain("ORU_SIMULATED_MODULES", "a module type letter (A to G), not \"" + item + "\"");
                continue;
            }
            modules.emplace_back(static_cast<uint8_t>(found - TypeLetters),
                                 ListedPositions[modules.size() % std::size(ListedPositions)]);
        }
    }
    for (std::size_t index = 0; index < modules.size(); ++index) {
        const auto [type, position] = modules[index];
        const std::string name = "module" + std::to_string(index + 1);
        const std::string serial = "SIMULATED" + std::string(index + 1 < 10 ? "0" : "") + std::to_string(index + 1);
        Slot slot;
        slot.device = FakeUsbLibrary::Module(name, ProductOf(type, position), serial);
        slot.device.port = static_cast<uint8_t>(index + 1);
        const int number = static_cast<int>(index + 1);
        slot.module = std::make_shared<PanelModule>(RecordOf(type, position, serial),
                                                    [this, number](const PanelModule::Report& out) {
                                                        Record("out " + std::to_string(number) + Hex(out));
                                                    });
        // Captures the index and not the slot's address, since push_back moves the slots while the
        // list grows.
        slot.module->SetReenumerate([this, index](bool bootLoader) { Reenumerate(index, bootLoader); });
        _slots.push_back(std::move(slot));
    }
}

// Runs on the transfer's thread, which still has the module's answer to hand over, so the change
// of state goes to a thread of its own. Checking _stopping and adding the thread under one lock
// means that StopThreads either joins it or it is not started.
void SimulatedPanel::Reenumerate(std::size_t index, bool bootLoader)
{
    std::lock_guard<std::mutex> lock(_clockMutex);
    if (_stopping)
        return;
    _reenumerations.emplace_back([this, index, bootLoader] {
        {
            std::unique_lock<std::mutex> wait(_clockMutex);
            // True means the panel is stopping: the module then stays as it is.
            if (_clockWake.wait_for(wait, ReenumerationDelay, [this] { return _stopping; }))
                return;
        }
        // The lock Act takes as well, so an unplug or plug from the scenario or the FIFO cannot
        // fall between these steps.
        std::lock_guard<std::mutex> slots(_mutex);
        Slot& slot = _slots[index];
        const std::string number = std::to_string(index + 1);
        // A module that an action unplugged during the delay skips this part, but is plugged in
        // below all the same.
        if (slot.plugged != nullptr) {
            _library->Unplug(slot.plugged);
            slot.plugged = nullptr;
            slot.module->WakeReaders();
            Record("unplug " + number);
        }
        // Product and module state change while the device is off the bus, so the host finds both
        // new when it appears.
        slot.device.strings[2] = ProductIn(slot.device.strings[2], bootLoader);
        slot.module->Reset();
        slot.module->SetBootLoader(bootLoader);
        slot.plugged = _library->Plug(slot.device, slot.module);
        Record("plug " + number);
    });
}

// Runs in the constructor before the panel's threads exist, so it uses the slots without the lock.
// A bad line is reported with its number and skipped; the others still count.
void SimulatedPanel::ReadScenario(const std::string& path)
{
    std::ifstream file(path);
    if (!file) {
        Complain(path, "a scenario file that can be read");
        return;
    }
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        if (const std::size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        const std::string& verb = words[0];
        if (verb == "at") {
            long at = 0;
            // The latest time is 86,400,000 ms, which is 24 hours.
            if (words.size() < 3 || !ReadNumber(words[1], 0, 86'400'000, at)) {
                Complain(where, "\"at <milliseconds> <action>\"");
                continue;
            }
            // Act splits its text itself, so the words are joined again: "at 500 press 1 3" keeps
            // "press 1 3".
            std::string action = words[2];
            for (std::size_t i = 3; i < words.size(); ++i)
                action += " " + words[i];
            // Checked now, so that the error names the line before the run.
            if (!Act(action, where, true))
                continue;
            _timed.push_back({std::chrono::milliseconds(at), action, where});
            continue;
        }
        // Handled apart from the verbs below, because it takes five or six words with their own
        // checks.
        if (verb == "flashfault") {
            ReadFlashFault(words, where);
            continue;
        }
        const bool counted = verb == "busy" || verb == "bootsilent" || verb == "bootcrc" || verb == "bootstray";
        const bool sectorVerb = verb == "stuck" || verb == "unreadable";
        if (verb != "product" && verb != "serial" && verb != "flash" && !sectorVerb && verb != "program" &&
            !counted) {
            Complain(where, "product, serial, flash, stuck, unreadable, busy, flashfault, program, bootsilent, "
                            "bootcrc, bootstray or at, not \"" + verb + "\"");
            continue;
        }
        if (words.size() < 3) {
            Complain(where, "\"" + verb + " <module> <" + (sectorVerb ? "sector" : counted ? "count" : "text") + ">\"");
            continue;
        }
        Slot* const slot = SlotOf(words[1], where);
        if (slot == nullptr)
            continue;
        if (verb == "product") {
            // The rest of the line, single blanks between its words.
            std::string text = words[2];
            for (std::size_t i = 3; i < words.size(); ++i)
                text += " " + words[i];
            slot->device.strings[2] = text;
        } else if (verb == "serial") {
            slot->device.strings[3] = words[2];
        } else if (verb == "flash") {
            slot->flashFile = words[2];
        } else if (verb == "program") {
            slot->programFile = words[2];
        } else if (counted) {
            long count = 0;
            if (!ReadNumber(words[2], 0, 1000, count)) {
                Complain(where, "a count (0 to 1000), not \"" + words[2] + "\"");
                continue;
            }
            SimulatedBootLoader& boot = slot->module->BootLoader();
            if (verb == "busy")
                slot->module->SetBusyCrcAnswers(static_cast<int>(count));
            else if (verb == "bootsilent")
                boot.SetSilent(static_cast<int>(count));
            else if (verb == "bootcrc")
                boot.SetBadCrc(static_cast<int>(count));
            else
                boot.SetStray(static_cast<int>(count));
        } else {
            long sector = 0;
            if (!ReadNumber(words[2], 0, 65535, sector)) {
                Complain(where, "a sector number (0 to 65535), not \"" + words[2] + "\"");
                continue;
            }
            if (verb == "stuck")
                slot->module->SetStuckSector(static_cast<uint16_t>(sector));
            else
                slot->module->SetUnreadableSector(static_cast<uint16_t>(sector));
        }
    }
    // Stable, so actions for the same millisecond run in the order of the file. RunClock goes
    // through the list once and needs rising times.
    std::stable_sort(_timed.begin(), _timed.end(),
                     [](const TimedAction& a, const TimedAction& b) { return a.at < b.at; });
}

void SimulatedPanel::ReadFlashFault(const std::vector<std::string>& words, const std::string& where)
{
    static const std::map<std::string, uint8_t> kinds{{"write", ModuleSimulator::WriteSub},
                                                      {"erase", ModuleSimulator::EraseSub},
                                                      {"crc", ModuleSimulator::CrcSub},
                                                      {"read", ModuleSimulator::ReadSub}};
    static const std::map<std::string, ModuleSimulator::Fault> faults{
        {"silence", ModuleSimulator::Fault::Silence},
        {"badack", ModuleSimulator::Fault::BadAcknowledgement},
        {"ack", ModuleSimulator::Fault::Acknowledgement},
        {"short", ModuleSimulator::Fault::ShortReply}};
    if (words.size() < 5 || words.size() > 6) {
        Complain(where, "\"flashfault <module> <write|erase|crc|read> <index> <silence|badack|ack|short> [<times>]\"");
        return;
    }
    Slot* const slot = SlotOf(words[1], where);
    if (slot == nullptr)
        return;
    const auto kind = kinds.find(words[2]);
    const auto fault = faults.find(words[4]);
    long index = 0;
    long times = 1;
    // The sixth word is read only when it is there; without it the fault counts once. All the
    // words are checked before anything is injected, so a bad line leaves the module unchanged.
    if (kind == kinds.end() || fault == faults.end() || !ReadNumber(words[3], 0, 1'000'000, index) ||
        (words.size() == 6 && !ReadNumber(words[5], 1, 1'000'000, times))) {
        Complain(where, "a request kind, an index, a fault and a count, not \"" + words[2] + " " + words[3] + " " +
                            words[4] + "\"");
        return;
    }
    slot->module->Flash().InjectFault(kind->second, static_cast<std::size_t>(index), fault->second,
                                      static_cast<std::size_t>(times));
}

void SimulatedPanel::MakeFifo()
{
    std::string path = Environment("ORU_SIMULATED_FIFO");
    if (path.empty()) {
        std::string folder = Environment("TMPDIR");
        if (folder.empty())
            folder = "/tmp";
        // The process number keeps programs that run side by side apart when no path was given.
        path = folder + "/oru-simulated-usb." + std::to_string(getpid());
    }
    // A path that exists already is never opened for reading: it may not be ours. A FIFO
    // of ours that no live stand-in holds open is what a run ended by a signal left.
    if (struct stat status {}; lstat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode) &&
                               status.st_uid == geteuid()) {
        // Opening a FIFO for writing without blocking fails with ENXIO when nobody has it open for
        // reading. A live panel holds its own end open for reading and writing, so success here
        // means that the path is in use. lstat above does not follow a symbolic link, so a link
        // does not count as a FIFO.
        const int probe = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe >= 0) {
            close(probe);
            std::cerr << "simulated USB: cannot make the control FIFO " << path
                      << ": a running program reads it" << std::endl;
            return;
        }
        if (errno == ENXIO)
            unlink(path.c_str());
    }
    // mkfifo refuses a path that exists, so whatever was not removed above ends here with an error
    // and stays untouched. Mode 0600 leaves the FIFO to its owner.
    if (mkfifo(path.c_str(), 0600) != 0) {
        std::cerr << "simulated USB: cannot make the control FIFO " << path << ": " << std::strerror(errno)
                  << std::endl;
        return;
    }
    // Read and write, so that a writer closing it never ends the reads.
    _fifo = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (_fifo < 0 || pipe2(_stopPipe, O_CLOEXEC) != 0) {
        std::cerr << "simulated USB: cannot open the control FIFO " << path << ": " << std::strerror(errno)
                  << std::endl;
        unlink(path.c_str());
        return;
    }
    // Set only when FIFO and stop pipe are both open. StopThreads removes the path only if this is
    // set.
    _fifoPath = path;
    StartJanitor();
    std::cerr << "simulated USB: control FIFO " << _fifoPath << std::endl;
}

// Starts a child that removes the FIFO when the program ends without ShutDown, for example by a
// signal. The child blocks on a pipe whose writing end the program holds: a byte means an orderly
// end, while the end of the pipe means that the program is gone.
void SimulatedPanel::StartJanitor()
{
    struct stat made {};
    int wake[2];
    if (stat(_fifoPath.c_str(), &made) != 0 || pipe2(wake, O_CLOEXEC) != 0)
        return;
    // Everything the child uses is ready before the fork: it may only make
    // async-signal-safe calls, the program having threads.
    const char* const path = _fifoPath.c_str();
    const pid_t child = fork();
    if (child == 0) {
        // The child keeps only its end of the pipe, so that it holds no file,
        // socket or terminal of the program's beyond the program's end.
        const int readEnd = wake[0] > 2 ? wake[0] : dup(wake[0]);
        for (int fd = 0; fd < 3; ++fd) {
            if (fd != readEnd)
                close(fd);
        }
        if (readEnd > 3)
            close_range(3, static_cast<unsigned>(readEnd - 1), 0);
        // This also closes the child's copy of the writing end. If it stayed open, the read below
        // would not see the end of the pipe.
        close_range(static_cast<unsigned>(readEnd + 1), ~0U, 0);
        char byte = 0;
        ssize_t got = 0;
        do
            got = read(readEnd, &byte, 1);
        while (got < 0 && errno == EINTR);
        // The end of the pipe without a byte: the program ended without its shut-down.
        struct stat now {};
        // Device and inode have to match those taken before the fork, so a FIFO that another
        // program has since made at the same path stays.
        if (got == 0 && stat(path, &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
            unlink(path);
        // Leaves without the exit handlers and buffered output that the child inherited, which
        // belong to the parent.
        _exit(0);
    }
    close(wake[0]);
    // Without a child the panel works as before; only the removal after a sudden end is lost.
    if (child < 0) {
        close(wake[1]);
        return;
    }
    _janitor = wake[1];
    _janitorPid = child;
}

// Later calls do nothing. The times of the scenario count from here and not from the construction.
// Each thread starts only if it has work: timed actions for the clock, an open FIFO for the
// reader.
void SimulatedPanel::Start()
{
    std::call_once(_started, [this] {
        {
            std::lock_guard<std::mutex> lock(_clockMutex);
            if (_stopping)
                return;
        }
        if (!_timed.empty())
            _clock = std::thread([this] { RunClock(); });
        if (_fifo >= 0)
            _reader = std::thread([this] { ReadFifo(); });
    });
}

// A file that cannot be opened is passed over without a message, so a first run may name an image
// that SaveFlash creates at the end.
void SimulatedPanel::LoadFlash(Slot& slot)
{
    if (!slot.programFile.empty()) {
        std::ifstream file(slot.programFile, std::ios::binary);
        if (file)
            slot.module->BootLoader().LoadImage(
                {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
    }
    if (slot.flashFile.empty())
        return;
    std::ifstream file(slot.flashFile, std::ios::binary);
    if (!file)
        return;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    slot.module->Flash().Write(0, 0, bytes);
    // The write above goes straight to the flash and does not move the module's FlashEnd, so the
    // size is kept here for SaveFlash.
    slot.loadedSize = bytes.size();
}

void SimulatedPanel::SaveFlash()
{
    std::lock_guard<std::mutex> lock(_mutex);
    for (const Slot& slot : _slots) {
        if (!slot.programFile.empty()) {
            const std::vector<uint8_t> image = slot.module->BootLoader().Image();
            std::ofstream file(slot.programFile, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
            if (!file)
                std::cerr << "simulated USB: cannot write the program image " << slot.programFile << std::endl;
        }
        if (slot.flashFile.empty())
            continue;
        // The image does not shrink below what was loaded: 4096 bytes loaded and writes up to 6000
        // save 6000, and without writes 4096. With neither the file becomes empty.
        const std::size_t end = std::max(slot.loadedSize, slot.module->FlashEnd());
        const std::vector<uint8_t> bytes = slot.module->Flash().Read(0, 0, end);
        std::ofstream file(slot.flashFile, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file)
            std::cerr << "simulated USB: cannot write the flash image " << slot.flashFile << std::endl;
    }
}

// Has a lock of its own because transfer threads call it, and so do actions that already hold
// _mutex. Each line is flushed, so a test can read it while the program runs.
void SimulatedPanel::Record(const std::string& line)
{
    std::lock_guard<std::mutex> lock(_recordMutex);
    if (_record == nullptr)
        return;
    std::fputs(line.c_str(), _record);
    std::fputc('\n', _record);
    std::fflush(_record);
}

void SimulatedPanel::Complain(const std::string& where, const std::string& expected) const
{
    std::cerr << "simulated USB: " << where << ": expected " << expected << "; line ignored" << std::endl;
}

// Numbers start at 1, so "1" is _slots[0], and without modules no number fits. The pointer stays
// good because the list does not grow after MakeModules.
SimulatedPanel::Slot* SimulatedPanel::SlotOf(const std::string& word, const std::string& where)
{
    long index = 0;
    if (!ReadNumber(word, 1, static_cast<long>(_slots.size()), index)) {
        Complain(where, "a module number (1 to " + std::to_string(_slots.size()) + "), not \"" + word + "\"");
        return nullptr;
    }
    return &_slots[static_cast<std::size_t>(index - 1)];
}

// With check set, the line passes the same tests but changes nothing; ReadScenario uses that, and
// RunClock later runs the line in full. False means that a complaint was printed. An empty line,
// or unplugging what is already unplugged, counts as success.
bool SimulatedPanel::Act(const std::string& line, const std::string& where, bool check)
{
    const std::vector<std::string> words = Words(line);
    if (words.empty())
        return true;
    const std::string& verb = words[0];
    const bool keyed = verb == "press" || verb == "release";
    const bool valued = keyed || verb == "turn" || verb == "lever" || verb == "brake";
    const bool plugging = verb == "unplug" || verb == "plug";
    if (!valued && !plugging) {
        Complain(where, "press, release, turn, lever, brake, unplug or plug, not \"" + verb + "\"");
        return false;
    }
    if (words.size() != (valued ? 3u : 2u)) {
        Complain(where, "\"" + verb + " <module>" +
                            (keyed ? " <key>" : verb == "turn" ? " <steps>" : verb == "lever" || verb == "brake" ? " <value>" : "") +
                            "\"");
        return false;
    }
    // Held to the end, so the slot cannot change between the tests and the action.
    std::lock_guard<std::mutex> lock(_mutex);
    Slot* const slot = SlotOf(words[1], where);
    if (slot == nullptr)
        return false;
    long value = 0;
    // The number has to be valid before it is turned into a slot. For a module other than type E,
    // 28 is the last key that passes.
    if (keyed && (!ReadNumber(words[2], 0, 31, value) || !slot->module->SlotOf(static_cast<int>(value)))) {
        Complain(where, "a key number of module " + words[1] + ", not \"" + words[2] + "\"");
        return false;
    }
    if (verb == "turn" && !ReadNumber(words[2], -128, 127, value)) {
        Complain(where, "dial steps (-128 to 127), not \"" + words[2] + "\"");
        return false;
    }
    if (verb == "lever" && !ReadNumber(words[2], 0, 255, value)) {
        Complain(where, "a lever value (0 to 255), not \"" + words[2] + "\"");
        return false;
    }
    if (verb == "brake" && !ReadNumber(words[2], 0, 255, value)) {
        Complain(where, "a brake byte (0 to 255), not \"" + words[2] + "\"");
        return false;
    }
    if (check)
        return true;

    if (verb == "press")
        slot->module->Press(static_cast<int>(value));
    else if (verb == "release")
        slot->module->Release(static_cast<int>(value));
    else if (verb == "turn")
        slot->module->Turn(static_cast<int>(value));
    else if (verb == "lever")
        slot->module->MoveLever(static_cast<uint8_t>(value));
    else if (verb == "brake")
        slot->module->SetBrake(static_cast<uint8_t>(value));
    else if (verb == "unplug" && slot->plugged != nullptr) {
        _library->Unplug(slot->plugged);
        slot->plugged = nullptr;
        // After Unplug a read may still wait in Poll for its time-out; this ends it.
        slot->module->WakeReaders();
        Record("unplug " + words[1]);
    } else if (verb == "plug" && slot->plugged == nullptr) {
        // The host finds a freshly powered module with notifications off. The boot loader state is
        // not touched, so a module unplugged in its boot loader comes back in it.
        slot->module->Reset();
        slot->plugged = _library->Plug(slot->device, slot->module);
        Record("plug " + words[1]);
    }
    return true;
}

// Each wait aims at start plus the action's own time, so a slow action does not delay the later
// ones; one already due runs at once.
void SimulatedPanel::RunClock()
{
    const auto start = std::chrono::steady_clock::now();
    for (const TimedAction& action : _timed) {
        {
            std::unique_lock<std::mutex> lock(_clockMutex);
            if (_clockWake.wait_until(lock, start + action.at, [this] { return _stopping; }))
                return;
        }
        // Outside the lock's scope, so StopThreads and Reenumerate can take _clockMutex while the
        // action runs.
        Act(action.line, action.where, false);
    }
}

// Reads are cut anywhere, so an unfinished line stays in pending: after "press 1 3" with its line
// end and then "rel", the first runs and "rel" waits for the rest. Line numbers count from the
// start of the thread and appear in the complaints.
void SimulatedPanel::ReadFifo()
{
    std::string pending;
    int number = 0;
    char buffer[512];
    for (;;) {
        pollfd ready[2] = {{_fifo, POLLIN, 0}, {_stopPipe[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the FIFO, so commands that arrive together with the stop are not run.
        if (ready[1].revents != 0)
            return;
        const ssize_t got = read(_fifo, buffer, sizeof buffer);
        // The descriptor does not block, so a read without data comes back here and the loop polls
        // again.
        if (got <= 0)
            continue;
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            Act(line, _fifoPath + ":" + std::to_string(++number), false);
        }
    }
}

} // namespace Oru::Testing
