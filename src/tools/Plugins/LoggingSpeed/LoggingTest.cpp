// The logging-speed test's command line, its raw and front-end measurements, its directories and their removal.
#include "LoggingSpeed/LoggingTest.h"

#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"

#include <log4cplus/configurator.h>
#include <log4cplus/helpers/property.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <exception>
#include <thread>
#include <utility>

namespace Oru::Tools::LoggingSpeed {

using Oru::Wy::Core::MutexLock;

namespace {

using Clock = std::chrono::steady_clock;

// Measures how many messages per second can be written, with plain fprintf and through the logger,
// and prints the rates. The constructor reads the command line; Execute() then runs either the
// built-in series or one test per directory given. A test first proves that its file can be
// written, creating folders as needed, and then writes until the set number of seconds has passed.
// `_created` remembers the folders made, so that clean-up removes no others, and `_outMutex` keeps
// the output of the worker threads apart.
long long ElapsedSeconds(Clock::time_point start)
{
    // Rounded down to whole seconds: 1.9 seconds give 1, so a second counts once it is complete.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count() / 1000000000;
}

std::string Lower(std::string word)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char may hold.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return word;
}

// The leading decimal digits; none gives 0, more than an int holds gives its largest value.
int LeadingNumber(const std::string& text)
{
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        // Capping at every digit keeps the next multiplication within a long long, however long
        // the text. "12ab" gives 12 and "99999999999" gives 2147483647.
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    return static_cast<int>(value);
}

// Without a trailing slash, for comparing directory paths.
std::string Trimmed(std::string path)
{
    // The size test keeps the root "/" whole, while "/tmp//" becomes "/tmp".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

LoggingTest::LoggingTest(int argc, char** argv, int duration, bool verbose, LoggingLocations locations,
                         std::ostream& out, std::ostream& err)
    : _verbose(verbose), _duration(duration), _locations(std::move(locations)), _out(out), _err(err)
{
    // Runs after the members are initialised, so the command line overrides the duration and
    // verbosity passed in.
    Parse(argc, argv);
}

void LoggingTest::Parse(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index) {
        std::string word = argv[index];
        // Takes off one dash, so "-quiet" and "quiet" mean the same.
        if (!word.empty() && word[0] == '-')
            word.erase(0, 1);
        const std::string lower = Lower(word);
        if (lower == "?" || lower == "help") {
            ShowHelp();
        } else if (lower == "duration") {
            // Takes the next word whatever it is, so it never counts as a directory. Without a
            // next word the duration stays as it was; a word without leading digits gives 0, and
            // the tests then write nothing.
            if (index + 1 < argc)
                _duration = LeadingNumber(argv[++index]);
        } else if (lower == "quiet") {
            _verbose = false;
        } else if (lower == "verbose") {
            _verbose = true;
        } else {
            // Stored with its case kept; the lower-case copy serves only for the comparisons.
            _directories.push_back(word);
        }
    }
}

void LoggingTest::Execute()
{
    if (_directories.empty())
        ExecuteDefault();
    else
        ExecuteUserDirectories();
}

void LoggingTest::ExecuteDefault()
{
    TestRawOnVolatile();
    TestRawOnMemoryCard();
    TestOnVolatile();
    TestOnMemoryCard();
    // Comes last because it configures the process-wide log4cplus hierarchy, and nothing here
    // undoes that for a later test.
    TestConfig(_locations.configurationFile, 1);
}

void LoggingTest::ExecuteUserDirectories()
{
    for (const std::string& directory : _directories) {
        // Printed as the default series prints them; the next directory follows.
        try {
            // Nothing is removed here, so the file and any folders made stay in the user's
            // directory.
            Test(directory, FileName, false, 1);
        } catch (const DirectoryError& error) {
            Report(error);
        } catch (const FileWriteError& error) {
            Report(error);
        }
    }
}

void LoggingTest::Report(const DirectoryError& error)
{
    _err << error.what() << '\n';
}

void LoggingTest::Report(const FileWriteError& error)
{
    _err << error.what() << "\nMount device in read and write\n>mount /media/<name> -o remount,rw\n";
}

// Turns the two expected errors into printed messages so that the default series goes on, for
// example when no memory card can be written. Other exceptions pass through.
void LoggingTest::TestRawNoException(const std::string& directory)
{
    try {
        TestRaw(directory, RawFileName, true);
    } catch (const DirectoryError& error) {
        Report(error);
    } catch (const FileWriteError& error) {
        Report(error);
    }
}

void LoggingTest::TestNoException(const std::string& directory)
{
    try {
        Test(directory, FileName, true, 1);
    } catch (const DirectoryError& error) {
        Report(error);
    } catch (const FileWriteError& error) {
        Report(error);
    }
}

void LoggingTest::TestRawOnVolatile()
{
    _out << "\nLogging test: raw access (fprintf) on volatile\n";
    TestRawNoException(_locations.volatileRawDirectory);
}

void LoggingTest::TestRawOnMemoryCard()
{
    _out << "\nLogging test: raw access (fprintf) on Memory card\n";
    // The name is appended without a separator, so the memory card path must end with a slash.
    TestRawNoException(_locations.memoryCard + "raw-logspeed");
}

void LoggingTest::TestOnVolatile()
{
    _out << "\nLogging test: volatile\n";
    TestNoException(_locations.volatileDirectory);
}

void LoggingTest::TestOnMemoryCard()
{
    _out << "\nLogging test: memory card\n";
    TestNoException(_locations.memoryCard + "logspeed");
}

void LoggingTest::TestConfig(const std::string& configurationFile, int threads)
{
    struct stat status{};
    if (stat(configurationFile.c_str(), &status) != 0) {
        _err << "ERROR: cannot find " << configurationFile << '\n';
        return;
    }
    _out << "\nLogging test with " << configurationFile << '\n';
    log4cplus::PropertyConfigurator configurator(configurationFile, log4cplus::Logger::getDefaultHierarchy(), 0);
    configurator.configure();
    const std::string file = configurator.getProperties().getProperty(FileKey);
    try {
        CheckWriteAccess(file);
        _out << "Logging test speed (" << _duration << " sec) on " << file << '\n';
        Test(threads);
        const std::size_t slash = file.rfind('/');
        // The configured file is the appender's own: only folders this run made go.
        if (slash != std::string::npos && slash > 0)
            RemoveDirectory(file.substr(0, slash), "");
    } catch (const DirectoryError& error) {
        Report(error);
    } catch (const FileWriteError& error) {
        Report(error);
    }
}

void LoggingTest::TestRaw(const std::string& directory, const std::string& fileName, bool remove)
{
    CheckWriteAccess(directory, fileName);
    const std::string path = GetFilePath(directory, fileName);
    FILE* const file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw FileWriteError("Cannot write to " + path);
    _out << "Logging test speed (" << _duration << " sec) on " << path << '\n';

    const Clock::time_point start = Clock::now();
    long long messages = 0;
    long long elapsed = 0;
    // `second` is the next full second to report and advances only when that has passed. If one
    // write stalls for three seconds, the following passes catch up one second at a time. A
    // duration of 0 or less skips the loop.
    for (int second = 1; second <= _duration;) {
        std::fprintf(file, "Logging message %lld\n", messages);
        elapsed = ElapsedSeconds(start);
        ++messages;
        if (elapsed >= second) {
            Progress(messages, second);
            ++second;
        }
    }
    std::fclose(file);
    // The check avoids dividing by zero when the loop never ran. The time was taken before fclose,
    // so writing out the last buffer is not part of the rate, which is rounded down: 1005 messages
    // in 10 seconds give 100.
    const long long rate = elapsed > 0 ? messages / elapsed : 0;
    _out << "\nWrite speed: " << static_cast<double>(rate) << " msg/sec.\n";
    if (remove)
        RemoveDirectory(directory, fileName);
}

void LoggingTest::Test(const std::string& directory, const std::string& fileName, bool remove, int threads)
{
    // Throws before any measuring starts if the folder or file cannot be made.
    CheckWriteAccess(directory, fileName);
    _out << "Logging test speed (" << _duration << " sec) on " << GetFilePath(directory, fileName) << '\n';
    Test(threads);
    if (remove)
        RemoveDirectory(directory, fileName);
}

void LoggingTest::Test(int threads)
{
    Oru::Wy::Core::ILogger* const logger = Oru::Wy::Core::LoggingManager::GetLoggerPtr(LoggerName);
    if (!logger) {
        _err << "No rootLogger defined!";
        return;
    }
    Execute(logger, threads);
}

void LoggingTest::Execute(Oru::Wy::Core::ILogger* logger, int threads)
{
    // Sized in full before any thread starts and never resized, so each worker's reference to its
    // own element stays valid and needs no lock. A negative thread count gives no workers.
    std::vector<long long> results(static_cast<std::size_t>(std::max(threads, 0)), 0);
    std::vector<std::thread> workers;
    for (int thread = 1; thread <= threads; ++thread) {
        long long& result = results[static_cast<std::size_t>(thread - 1)];
        workers.emplace_back([this, logger, thread, &result] { LibLogExecute(logger, thread, result); });
    }
    {
        // The workers are already running and may be reporting progress.
        MutexLock lock(_outMutex);
        _out << "main, " << threads << " threads started...\n";
    }
    // After the joins only this thread uses the results and the output, so the lines below need no
    // lock.
    for (std::thread& worker : workers)
        worker.join();
    _out << '\n';
    long long total = 0;
    for (const long long rate : results) {
        _out << "Write speed: " << rate << " msg/sec.\n";
        total += rate;
    }
    _out << "Total speed: " << total << " msg/sec.\n";
}

void LoggingTest::LibLogExecute(Oru::Wy::Core::ILogger* logger, int thread, long long& result)
{
    // An exception leaving a thread function would end the program. It is logged here instead, and
    // the thread's result stays 0 and adds nothing to the total.
    try {
        const Clock::time_point start = Clock::now();
        long long messages = 0;
        long long elapsed = 0;
        const std::string prefix = "Thread id: " + std::to_string(thread) + " - Logging message";
        for (int second = 1; second <= _duration;) {
            // A pass counts as a message even when the level filters it out, so the rate then
            // measures the check alone.
            if (logger && logger->GetLevel() <= oru::logging::ILogger::Debug)
                logger->Log(oru::logging::ILogger::Debug, prefix + std::to_string(messages), __FILE__, __LINE__);
            elapsed = ElapsedSeconds(start);
            ++messages;
            if (elapsed >= second) {
                Progress(messages, second);
                ++second;
            }
        }
        result = elapsed > 0 ? messages / elapsed : 0;
    } catch (...) {
        if (logger)
            Oru::Wy::Core::ExceptionLogger::LogStack(*logger, std::current_exception(), __FILE__, __LINE__);
    }
}

void LoggingTest::Progress(long long messages, int second)
{
    MutexLock lock(_outMutex);
    // A dot has no line end to push it out, so it is flushed to appear at once.
    if (_verbose)
        _out << "  " << messages << " after " << second << "sec.\n";
    else
        _out << '.' << std::flush;
}

void LoggingTest::CheckWriteAccess(const std::string& directory, const std::string& fileName)
{
    if (!IsDirectoryExists(directory))
        CreateDirectory(directory);
    const std::string path = GetFilePath(directory, fileName);
    // Opening for writing is the test itself: it creates a missing file and empties an existing
    // one.
    FILE* const file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw FileWriteError("Cannot write to " + path);
    std::fclose(file);
}

void LoggingTest::CheckWriteAccess(const std::string& filePath)
{
    const std::size_t slash = filePath.rfind('/');
    // "/var/log/a.log" splits into "/var/log" and "a.log". A path with no slash, or only the
    // leading one, is passed whole with an empty directory, which GetFilePath returns unchanged.
    if (slash == std::string::npos || slash == 0)
        CheckWriteAccess("", filePath);
    else
        CheckWriteAccess(filePath.substr(0, slash), filePath.substr(slash + 1));
}

void LoggingTest::CreateDirectory(const std::string& path)
{
    if (IsDirectoryExists(path))
        return;
    std::vector<std::string> parts;
    // Collects each parent with its trailing slash: "/a/b/c" gives "/a/" and "/a/b/", and the full
    // path follows below. Starting at 1 skips the root.
    for (std::size_t index = 1; index + 1 < path.size(); ++index) {
        if (path[index] == '/')
            parts.push_back(path.substr(0, index + 1));
    }
    parts.push_back(path);
    for (const std::string& part : parts) {
        if (IsDirectoryExists(part))
            continue;
        // The memory card's own folder is never created, so a missing card raises an error instead
        // of filling an ordinary folder in its place. The comparison works because parents keep
        // their trailing slash.
        if (part == _locations.memoryCard || mkdir(part.c_str(), 0775) != 0)
            throw DirectoryError("Cannot create directory " + path);
        // Parents are recorded before their children, an order RemoveDirectory relies on when it
        // goes backwards.
        _created.push_back(part);
    }
}

void LoggingTest::RemoveDirectory(const std::string& directory, const std::string& fileName)
{
    DIR* const top = opendir(directory.empty() ? "." : directory.c_str());
    if (top == nullptr) {
        _err << "Error opening directory " << directory << '\n';
        return;
    }
    closedir(top);
    Walk(directory);
    if (!fileName.empty()) {
        const std::string path = GetFilePath(directory, fileName);
        struct stat status{};
        // lstat does not follow links, so a symbolic link under the file's name is left in place.
        if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            unlink(path.c_str());
    }
    // The folders of this path that this run created, deepest first; rmdir
    // keeps any that holds something.
    const std::string target = Trimmed(directory);
    for (auto it = _created.rbegin(); it != _created.rend(); ++it) {
        const std::string created = Trimmed(*it);
        // The slash check stops a mere common beginning from matching: "/tmp/logs" is on the path
        // of "/tmp/logs/a" but not of "/tmp/logs2".
        const bool onPath = target == created || (target.size() > created.size() &&
                                                  target.compare(0, created.size(), created) == 0 &&
                                                  target[created.size()] == '/');
        // The result is ignored and the entry stays in `_created`; trying a folder that is already
        // gone simply fails.
        if (onPath)
            rmdir(created.c_str());
    }
}

// Descends through all subfolders and prints an error for each one that cannot be opened; it
// deletes nothing.
void LoggingTest::Walk(const std::string& directory)
{
    DIR* const folder = opendir(directory.empty() ? "." : directory.c_str());
    if (folder == nullptr) {
        _err << "Error opening directory " << directory << '\n';
        return;
    }
    std::vector<std::string> children;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = GetFilePath(directory, name);
        struct stat status{};
        // Links to folders are not followed, so a link back to a parent cannot cause endless
        // recursion.
        if (lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            children.push_back(path);
    }
    // Closed before descending, so only one folder is open at a time however deep the tree is.
    closedir(folder);
    for (const std::string& child : children)
        Walk(child);
}

std::string LoggingTest::GetFilePath(const std::string& directory, const std::string& fileName)
{
    if (directory.empty())
        return fileName;
    return directory + (directory.back() == '/' ? "" : "/") + fileName;
}

bool LoggingTest::IsDirectoryExists(const std::string& path)
{
    // Both forms mean the current directory, which needs no creating.
    if (path.empty() || path == ".")
        return true;
    struct stat status{};
    // Anything of that name counts, even a plain file; opening a file beneath it then fails in
    // CheckWriteAccess.
    return lstat(path.c_str(), &status) == 0;
}

} // namespace Oru::Tools::LoggingSpeed
