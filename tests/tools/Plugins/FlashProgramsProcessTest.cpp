// Skivel and Tarnwick run as child processes with no modules on the real USB bus: help texts, time-outs and exit statuses.
#include "Skivel/main/SkivelApp.h"

#include "support/OledPackBytes.h"
#include "support/SampleTexts.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Starts the two flash programs as real child processes and compares exit status, both output
// streams and running time with a table of cases. The test fills a temporary folder with a valid
// pack, one that is too short and two FIFOs, then hands the case's words and keys to RunProgram.
// That spawns the program in the folder, polls for its end, kills it after the deadline and only
// then drains the pipes into a Result. The child inherits the test's own environment through this
// variable.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* const DeviceSyntax = Oru::Testing::SampleDeviceSyntax;
// Compared character for character, so the spacing counts too, even in the count line, which is
// not aligned with the others.
const char* const SkivelHelp = "Skivel oled.pack\noptions:\n"
                               "  blink <0/1>       red led blinking\n"
                               "  force             always write data\n"
                               "  clear             clear oled flash\n"
                               "  verbose           display each sector [true]\n"
                               "  monitoring        display packet offset\n"
                               "  dump              print flash content in hexadecimal\n"
                               "  export            export flash content to files\n"
                               "  sector <integer>  set first sector\n"
                               "  count <integer>  set number of sectors\n";
const char* const KeysHelp = Oru::Testing::SampleHelp;

// An empty status means that the child did not start, did not get its keys or did not end in time.
struct Result
{
    // The raw value from waitpid, not the exit code: WIFEXITED has to hold before WEXITSTATUS is
    // taken from it.
    std::optional<int> status;
    std::string output;
    std::string errors;
    Clock::duration elapsed{};
};

// Everything readable from `fd` until its writers close it.
std::string Drain(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        // The 20 seconds start again after each chunk; a pipe that stays open but silent ends the
        // reading with the text so far.
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 20000) <= 0)
            return text;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// Runs `program` with `words` in `folder`, `keys` on its standard input (kept
// open); killed after 20 seconds.
Result RunProgram(const char* program, const std::vector<std::string>& words, const std::string& keys,
                  const std::string& folder)
{
    std::vector<std::string> arguments = words;
    // Becomes argv[0]. It is inserted before the pointers are taken, because inserting moves the
    // strings and would leave them dangling.
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int input[2];
    int output[2];
    int error[2];
    Result result;
    if (pipe(input) != 0 || pipe(output) != 0 || pipe(error) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
    // Changes the folder of the child alone, so that words such as short.pack are found there. The
    // executable is looked up after this change, so a relative program path would be sought there
    // too.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const auto start = Clock::now();
    pid_t child = -1;
    // posix_spawn returns an error number and does not set errno; with -1 the writing, waiting and
    // killing below are skipped.
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copies of the child's ends must go: an open output[1] or error[1] here would
    // keep Drain from seeing the end of the stream.
    close(input[0]);
    close(output[1]);
    close(error[1]);
    // Without keys the write returns 0, which equals the size, so the wait still takes place.
    if (child > 0 && write(input[1], keys.data(), keys.size()) == static_cast<ssize_t>(keys.size())) {
        const auto deadline = start + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            int status = 0;
            // With WNOHANG the call returns 0 while the child runs and its pid once it has ended,
            // which also reaps it.
            if (waitpid(child, &status, WNOHANG) == child) {
                result.status = status;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        result.elapsed = Clock::now() - start;
    }
    // Reached after the deadline or a failed write of the keys. The status stays empty, and the
    // second waitpid leaves no zombie behind.
    if (child > 0 && !result.status) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    // Closed only now, so that the program does not meet an end of file on its standard input
    // while it runs.
    close(input[1]);
    // Read only after the child has ended, so what a program writes to one stream must fit the
    // pipe's buffer, or it would block until the deadline.
    result.output = Drain(output[0]);
    result.errors = Drain(error[0]);
    close(output[0]);
    close(error[0]);
    return result;
}

struct ProgramCase
{
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
    std::string keys;
    std::string output;
    std::string errors;
    // The exit code as a parent sees it, the low 8 bits only: a program that ends with -2 shows
    // 254.
    int status;
    // The time-outs it waits for, in seconds.
    int timeouts;
};

std::ostream& operator<<(std::ostream& os, const ProgramCase& c)
{
    return os << c.name;
}

class FlashProgramsProcessTest : public testing::TestWithParam<ProgramCase>
{
};

// A row gives name, program, words, keys, standard output, standard error, status and seconds of
// time-outs. Where two time-outs of 3 seconds follow one another, the last number is 6.
const std::vector<ProgramCase> ProgramCases = {
    {"SkivelHelp", ORU_SKIVEL, {"help"}, "", std::string("\n") + DeviceSyntax + SkivelHelp + KeysHelp, "", 0, 0},
    {"TarnwickHelp", ORU_TARNWICK, {"--help"}, "",
     std::string("\n") + DeviceSyntax + "Tarnwick [/sector 0] [/count 255]\nBy default sectors: 2, 247, 127, 22, 1, 246\n",
     "", 0, 0},
    {"TarnwickEscapeWithoutModules", ORU_TARNWICK, {}, "\033", "\n", "", 0, 0},
    // Refused options end the program with a nonzero status, not with the 0 of success.
    {"TarnwickUnknownDevice", ORU_TARNWICK, {"device", "Q"}, "", std::string("\nUnknown device Q\n") + DeviceSyntax, "",
     1, 0},
    {"TarnwickDeviceWithoutValue", ORU_TARNWICK, {"device"}, "",
     "\nTarnwick [/sector 0] [/count 255]\nBy default sectors: 2, 247, 127, 22, 1, 246\n", "", 1, 0},
    // The detection time-out still runs out before the program ends.
    {"SkivelDeviceWithoutValue", ORU_SKIVEL, {"device"}, "", std::string("\n") + SkivelHelp + KeysHelp,
     "undefined parameter device", 1, 3},
    // Stop before the throw starts the exiting time-out, which finds no module disconnected;
    // standard error names the file and the cause ({folder} is the program's folder).
    {"SkivelMissingPack", ORU_SKIVEL, {"missing.pack"}, "", "\n",
     "Unable to load icons file missing.pack: Impossible to open file : missing.pack : No such file or directory\n",
     254, 3},
    {"SkivelUndefinedParameterAndNoPack", ORU_SKIVEL, {"/force"}, "", "\n",
     "undefined parameter /forceUnable to load icons file : Impossible to open file :  : No such file or directory\n",
     254, 3},
    {"SkivelShortPack", ORU_SKIVEL, {"short.pack"}, "", "\n",
     "Unable to load icons file short.pack: Icons file too short: 10 bytes, its header sector takes 4096\n", 254, 3},
    // A FIFO in the file's place is refused, not waited on for good.
    {"SkivelFifoPack", ORU_SKIVEL, {"fifo.pack"}, "", "\n",
     "Unable to load icons file fifo.pack: {folder}/fifo.pack is not a regular file\n", 254, 3},
    {"SkivelFifoBitmap", ORU_SKIVEL, {"fifo.bmp"}, "", "\n",
     "Unable to load oled bmp file fifo.bmp: {folder}/fifo.bmp is not a regular file\n", 254, 3},
    {"SkivelMissingBitmap", ORU_SKIVEL, {"missing.bmp"}, "", "\n",
     "Unable to load oled bmp file missing.bmp: Impossible to open file : missing.bmp : No such file or directory\n",
     254, 3},
    // The detection time-out stops it, the exiting one ends the process.
    {"SkivelValidPackWithoutModules", ORU_SKIVEL, {"oled.pack"}, "", "\n", "", 254, 6},
    // Stopped by the user: the exiting time-out still ends it.
    {"SkivelEscapeWithoutModules", ORU_SKIVEL, {"oled.pack"}, "\033", "\n", "", 254, 3},
};

} // namespace

TEST_P(FlashProgramsProcessTest, WritesItsTextsAndEndsWithItsStatus)
{
    const ProgramCase& expected = GetParam();
    Oru::Testing::TemporaryFolder folder("flash-program");
    {
        // The inner scope closes the stream, so the whole pack is on disk before the program opens
        // it.
        Oru::Testing::PackLayout layout;
        layout.iconsCount = 3;
        const std::vector<uint8_t> bytes = Oru::Testing::PackBytes(layout);
        std::ofstream file(folder.Path() / "oled.pack", std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::ofstream(folder.Path() / "short.pack", std::ios::binary) << std::string(10, '\0');
    // Nobody writes to the FIFOs, so a plain blocking open for reading would hang until the run is
    // killed.
    ASSERT_EQ(0, mkfifo((folder.Path() / "fifo.pack").c_str(), 0600));
    ASSERT_EQ(0, mkfifo((folder.Path() / "fifo.bmp").c_str(), 0600));
    std::string errors = expected.errors;
    // The messages name the folder with symbolic links resolved, so the expected text needs the
    // canonical path as well.
    const std::string real = std::filesystem::canonical(folder.Path()).string();
    for (auto at = errors.find("{folder}"); at != std::string::npos; at = errors.find("{folder}"))
        errors.replace(at, 8, real);
    const Result result = RunProgram(expected.program, expected.arguments, expected.keys, folder.Path().string());
    ASSERT_TRUE(result.status.has_value()) << "the program did not end; it wrote:\n" << result.output;
    ASSERT_TRUE(WIFEXITED(*result.status)) << "status " << *result.status;
    EXPECT_EQ(expected.status, WEXITSTATUS(*result.status));
    EXPECT_EQ(expected.output, result.output);
    EXPECT_EQ(errors, result.errors);
    // The time-outs are waited for, not skipped; a tolerance for the clock.
    EXPECT_GE(result.elapsed, std::chrono::seconds(expected.timeouts) - std::chrono::milliseconds(100));
    // A case with 3 seconds must take at least 2.9 and less than 6; one with 0 has no upper limit
    // but the deadline.
    if (expected.timeouts > 0) {
        EXPECT_LT(result.elapsed, std::chrono::seconds(expected.timeouts + 3));
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLines, FlashProgramsProcessTest, testing::ValuesIn(ProgramCases),
                         [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });
