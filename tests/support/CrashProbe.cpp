// A program that installs the crash handler and then dies of a signal, for the
// tests that check the crash report from outside the process.
//
//   OruCrashProbe segv FILE          writes to address 0x10
//   OruCrashProbe raise SIG FILE     raises signal SIG
//   OruCrashProbe quiet SIG          no file, logger or callback; raises SIG
//   OruCrashProbe terminate FILE     lets an exception escape main
//   OruCrashProbe stop FILE          raises SIGTSTP, then SIGTERM once continued
//   OruCrashProbe reinit FILE OLD    installs with OLD first, then with FILE; raises SIGTERM
//   OruCrashProbe throwing FILE      a callback that throws; raises SIGTERM
//   OruCrashProbe nested FILE        a callback that raises SIGINT; raises SIGTERM
//   OruCrashProbe unexpected         calls the unexpected-exception handler and exits
//
// The callback prints every record the logger received, one "LOG level|file|line|text"
// line each, and then "CALLBACK tag signal name" on standard output.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/SignalHandler.h"
#include "support/RecordingLogger.h"

#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

using Oru::Testing::RecordingLogger;
using Oru::Wy::Core::SignalHandler;
using Oru::Wy::Core::SignalInfo;

namespace {

RecordingLogger logger;
RecordingLogger otherLogger;

std::function<void(const SignalInfo&)> Callback(const char* tag, RecordingLogger& source)
{
    return [tag, &source](const SignalInfo& info) {
        for (const auto& record : source.Records())
            std::printf("LOG %d|%s|%u|%s\n", static_cast<int>(record.level), record.file.c_str(), record.line,
                        record.message.c_str());
        std::printf("CALLBACK %s %d %s\n", tag, info.GetInfo()->si_signo, SignalInfo::Name(info.GetInfo()->si_signo));
        std::fflush(stdout);
    };
}

[[noreturn]] void Usage()
{
    std::fprintf(stderr, "usage: OruCrashProbe segv|raise|quiet|terminate|stop|reinit ...\n");
    std::exit(2);
}

void Escape()
{
    throw Oru::Wy::Core::Exception::NotSupported(ORU_SOURCE_INFO, "nobody catches this");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        Usage();
    const std::string mode = argv[1];
    auto argument = [&](int index) -> const char* {
        if (index >= argc)
            Usage();
        return argv[index];
    };

    if (mode == "quiet") {
        SignalHandler::Initialize({}, "", nullptr);
        raise(std::atoi(argument(2)));
    } else if (mode == "reinit") {
        SignalHandler::Initialize(Callback("first", otherLogger), argument(3), &otherLogger);
        SignalHandler::Initialize(Callback("second", logger), argument(2), &logger);
        raise(SIGTERM);
    } else if (mode == "throwing") {
        SignalHandler::Initialize(
            [](const SignalInfo&) {
                std::printf("CALLBACK throwing\n");
                std::fflush(stdout);
                throw std::runtime_error("callback failed");
            },
            argument(2), &logger);
        raise(SIGTERM);
    } else if (mode == "nested") {
        SignalHandler::Initialize(
            [](const SignalInfo&) {
                std::printf("CALLBACK nested\n");
                std::fflush(stdout);
                raise(SIGINT);
            },
            argument(2), &logger);
        raise(SIGTERM);
    } else if (mode == "unexpected") {
        SignalHandler::Initialize({}, "", &logger);
        try {
            SignalHandler::UnExpectedHandler();
        } catch (const Oru::Wy::Core::BaseException& e) {
            for (const auto& record : logger.Records())
                std::printf("LOG %d|%s|%u|%s\n", static_cast<int>(record.level), record.file.c_str(), record.line,
                            record.message.c_str());
            std::printf("CAUGHT %s|%s\n", e.what(), e.GetFile());
        }
        return 0;
    } else if (mode == "raise") {
        SignalHandler::Initialize(Callback("report", logger), argument(3), &logger);
        raise(std::atoi(argument(2)));
    } else {
        SignalHandler::Initialize(Callback("report", logger), argument(2), &logger);
        if (mode == "segv") {
            // Through a volatile so that the compiler neither warns nor drops the write.
            volatile uintptr_t address = 0x10;
            *reinterpret_cast<volatile int*>(address) = 1;
        } else if (mode == "terminate") {
            Escape();
        } else if (mode == "stop") {
            raise(SIGTSTP);
            std::printf("RESUMED\n");
            std::fflush(stdout);
            raise(SIGTERM);
        } else {
            Usage();
        }
    }
    std::printf("SURVIVED\n");
    return 0;
}
