// A program that installs the Qt programs' crash handler, logging into a folder of the test, and then raises a signal.
//
//   OruProgramSignalProbe previous FOLDER      an earlier SIGINT handler that prints "PREVIOUS n"; raises SIGINT
//   OruProgramSignalProbe ignored FOLDER       SIGINT ignored before the installation; raises SIGINT
//   OruProgramSignalProbe default FOLDER       raises SIGINT
//   OruProgramSignalProbe deep N FOLDER        raises SIGTERM N calls deep
//   OruProgramSignalProbe concurrent N FOLDER  the earlier SIGINT handler counts; N threads send SIGINT to
//                                              themselves 20 times each at once; prints "CALLED n"
//   OruProgramSignalProbe unconfigured FOLDER  logging not configured (its folder set); raises SIGTERM
//
// FOLDER/config/probe-log.cfg is the log configuration (the test writes it). The
// program prints "SURVIVED" when it goes on after the signal.
#include "Oru/Wy/Core/Logging/LoggingUtils.h"
#include "Oru/Wy/Core/Logging/ProgramSignalHandler.h"

#include <log4cplus/initializer.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Not a tail call: the frame of each level stays on the stack while the signal is raised.
// Outside the unnamed namespace, so that its exported symbol names the frames.
__attribute__((noinline)) int RaiseNested(int levels)
{
    if (levels <= 0) {
        raise(SIGTERM);
        return 0;
    }
    volatile int kept = RaiseNested(levels - 1);
    return kept + 1;
}

namespace {

const char* const ConfigFile = "probe-log.cfg";

// Lock-free, so that the handlers may count.
std::atomic<int> Called{0};

void CountingHandler(int)
{
    Called.fetch_add(1);
}

// The threads start together, so that their handlers run at the same time.
void RaiseFromThreads(int threads)
{
    std::atomic<int> waiting{threads};
    std::vector<std::thread> raisers;
    for (int index = 0; index < threads; ++index)
        raisers.emplace_back([&waiting] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
            }
            for (int round = 0; round < 20; ++round)
                pthread_kill(pthread_self(), SIGINT);
        });
    for (auto& raiser : raisers)
        raiser.join();
    std::printf("CALLED %d\n", Called.load());
}

void PreviousHandler(int signal)
{
    char text[] = "PREVIOUS 0\n";
    text[9] = static_cast<char>('0' + signal % 10);
    (void)!write(STDOUT_FILENO, text, sizeof text - 1);
}

[[noreturn]] void Usage()
{
    std::fprintf(stderr, "usage: OruProgramSignalProbe previous|ignored|default|deep N|unconfigured FOLDER\n");
    std::exit(2);
}

// Only the test's folder is searched, also by the restart of the logging.
void UseConfigFolder(const std::string& folder)
{
    const std::string none = folder + "/none/";
    Oru::Wy::Core::LoggingUtils::SetConfigFolders({folder + "/config/", none, none});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        Usage();
    const log4cplus::Initializer logInitializer;
    const std::string mode = argv[1];
    const std::string folder = argv[argc - 1];

    if (mode == "previous") {
        struct sigaction earlier {};
        earlier.sa_handler = &PreviousHandler;
        sigemptyset(&earlier.sa_mask);
        sigaction(SIGINT, &earlier, nullptr);
    } else if (mode == "concurrent") {
        struct sigaction earlier {};
        earlier.sa_handler = &CountingHandler;
        sigemptyset(&earlier.sa_mask);
        sigaction(SIGINT, &earlier, nullptr);
    } else if (mode == "ignored") {
        signal(SIGINT, SIG_IGN);
    }
    Oru::Wy::Core::ProgramSignalHandler::Install(ConfigFile);
    UseConfigFolder(folder);
    if (mode != "unconfigured")
        Oru::Wy::Core::LoggingUtils::ConfigureLogging(ConfigFile, "probe");

    if (mode == "previous" || mode == "ignored" || mode == "default") {
        raise(SIGINT);
    } else if (mode == "deep" && argc == 4) {
        RaiseNested(std::atoi(argv[2]));
    } else if (mode == "concurrent" && argc == 4) {
        RaiseFromThreads(std::atoi(argv[2]));
    } else if (mode == "unconfigured") {
        raise(SIGTERM);
    } else {
        Usage();
    }
    std::printf("SURVIVED\n");
    std::fflush(stdout);
    return 0;
}
