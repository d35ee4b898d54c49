// The simulated panel behind the libusb stand-in: its modules, the scenario that acts on them at given times, and the control FIFO.
#pragma once

#include "support/FakeUsbLibrary.h"
#include "support/SimulatedUsb/PanelModule.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Oru::Testing {

// Set up from the environment:
// - ORU_SIMULATED_MODULES: module type letters separated by commas (A to G,
//   such as E,B,C,D), given the panel simulator's positions in turn; unset,
//   the legacy panel's five modules (E,A,B,C,D).
// - ORU_SIMULATED_SCENARIO: a scenario file, one line each ('#' starts a
//   comment; modules count from 1 in the order above):
//     product <module> <text>    the USB product string ("0x0005 BRI" style)
//     serial <module> <text>     the USB serial string and the record's serial
//     flash <module> <file>      the flash image: read at start (when present),
//                                written back when the program ends
//     stuck <module> <sector>    that sector keeps its bytes through writes and erases
//     unreadable <module> <sector> block reads of that sector go unanswered
//     busy <module> <count>      the next count CRC requests are answered busy before the CRC
//     flashfault <module> <write|erase|crc|read> <index> <silence|badack|ack|short> [<times>]
//                                that flash request (counted per kind from 0) and the
//                                times - 1 after it meet the fault (ModuleSimulator::Fault)
//     program <module> <file>    the boot loader's program image from 0x9D000000: read at
//                                start (when present), written back when the program ends
//     bootsilent <module> <count>  the boot loader leaves the next count requests unanswered
//     bootcrc <module> <count>     ... answers the next count with a wrong frame CRC
//     bootstray <module> <count>   ... answers the next count as if another command was asked
//     at <milliseconds> <action> an action at that time after the first libusb_init
//   A product string with "boot " after its first 7 characters ("0x0003 boot TLE")
//   starts the module in its boot loader. A reset into the boot loader ([03][01][00])
//   or a jump out of it makes the module leave the bus and come back in the other
//   state a moment later, its product string changed to match ("unplug" and "plug"
//   lines in the record).
// - ORU_SIMULATED_FIFO: the control FIFO's path (made, and removed at the
//   end, also when a signal or _exit ends the program: a child process that
//   only waits for the program's end removes it then); a FIFO of the running
//   user's left there by an earlier run that no live program reads is
//   replaced. Unset, a new one in $TMPDIR (or /tmp). Its path goes to
//   standard error. It takes one action a line:
//     press <module> <key> | release <module> <key> | turn <module> <steps> |
//     lever <module> <value> | brake <module> <value> | unplug <module> | plug <module>
// - ORU_SIMULATED_RECORD: a file that gets one line per report written to a
//   module ("out <module> <hex bytes>") and per plug or unplug.
//
// A line that cannot be read gets one line on standard error naming the
// file, the line and what was expected, and is ignored.
//
// The scenario clock and the FIFO reader are threads of their own; they act
// under one lock, and the modules hand their notifications to the transfer
// path under each module's lock.
class SimulatedPanel
{
public:
    SimulatedPanel();
    // Shuts down.
    ~SimulatedPanel();

    SimulatedPanel(const SimulatedPanel&) = delete;
    SimulatedPanel& operator=(const SimulatedPanel&) = delete;

    FakeUsbLibrary& Library() { return *_library; }
    // The FIFO's path; empty when none could be made.
    const std::string& FifoPath() const { return _fifoPath; }

    // Stops the threads, writes the flash images back and removes the FIFO;
    // a second call does nothing. The devices stay usable.
    void ShutDown();
    // Starts the scenario clock and the FIFO reader once; a later call does nothing.
    void Start();
    // Writes the flash images back (also done by the destructor); any thread.
    void SaveFlash();

    // One action line; `where` names its origin for the error line ("file:line").
    // False (and the error line) when it cannot be read; `check` only reads it.
    bool Act(const std::string& line, const std::string& where, bool check = false);

private:
    struct Slot
    {
        FakeUsbLibrary::Device device;
        std::shared_ptr<PanelModule> module;
        libusb_device* plugged = nullptr;
        std::string flashFile;
        // The image file's size when it was read.
        std::size_t loadedSize = 0;
        std::string programFile;
    };

    struct TimedAction
    {
        std::chrono::milliseconds at;
        std::string line;
        std::string where;
    };

    void StopThreads();
    void MakeModules();
    void ReadScenario(const std::string& path);
    void ReadFlashFault(const std::vector<std::string>& words, const std::string& where);
    void MakeFifo();
    // Forks the child that removes the FIFO when the program ends without ShutDown.
    void StartJanitor();
    void LoadFlash(Slot& slot);
    void Record(const std::string& line);
    void RunClock();
    // The module of the slot leaves and comes back in the given state, on a thread of its own.
    void Reenumerate(std::size_t index, bool bootLoader);
    void ReadFifo();
    void Complain(const std::string& where, const std::string& expected) const;
    // The module of a word, or null after the complaint.
    Slot* SlotOf(const std::string& word, const std::string& where);

    std::shared_ptr<FakeUsbLibrary> _library = std::make_shared<FakeUsbLibrary>();

    // Serialises the actions of the clock and the FIFO reader and the saves
    // of the flash images; guards the slots' plugged devices. Taken before
    // the library's and the modules' locks.
    std::mutex _mutex;
    std::vector<Slot> _slots;
    // Guards the record file, written on transfer threads and by the actions.
    std::mutex _recordMutex;
    std::FILE* _record = nullptr;

    std::vector<TimedAction> _timed;
    std::string _fifoPath;
    int _fifo = -1;
    // The FIFO reader's wake-up: a byte written here ends its wait.
    int _stopPipe[2] = {-1, -1};
    // The janitor's pipe: a byte tells it the FIFO is gone; the end of the
    // pipe (the program's end) has it remove the FIFO.
    int _janitor = -1;
    pid_t _janitorPid = -1;
    std::once_flag _started;
    std::once_flag _shutDown;
    std::mutex _clockMutex;
    std::condition_variable _clockWake;
    bool _stopping = false;
    std::thread _clock;
    std::thread _reader;
    // Guarded by _clockMutex.
    std::vector<std::thread> _reenumerations;
};

} // namespace Oru::Testing
