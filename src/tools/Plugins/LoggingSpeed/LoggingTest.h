// The logging-speed test: how many messages per second raw file writes and the logging front end take on the panel's storages.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <iostream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Oru::Tools::LoggingSpeed {

// A directory that cannot be created: "Cannot create directory <path>".
class DirectoryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be opened for writing: "Cannot write to <path>".
class FileWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Where the default series writes; tests put temporary folders here.
struct LoggingLocations
{
    std::string volatileRawDirectory = "/tmp/raw-logspeed";
    std::string volatileDirectory = "/tmp/logspeed/";
    // Never created: a missing one means no memory card.
    std::string memoryCard = "/media/sdcard/";
    // Relative to the working directory.
    std::string configurationFile = "config/storage-log.cfg";
};

// One run: the command line, then the tests in order. Everything runs on
// the calling thread but the front-end test's measuring thread, which
// writes only its own result and the progress marks.
class LoggingTest
{
public:
    static constexpr const char* RawFileName = "RawLogStorage.log";
    static constexpr const char* FileName = "LogStorage.log";
    static constexpr const char* LoggerName = "rootLogger";
    // In the configurator's property set, which drops the "log4cplus." prefix.
    static constexpr const char* FileKey = "appender.AllFile.File";

    LoggingTest(int argc, char** argv, int duration = 10, bool verbose = false, LoggingLocations locations = {},
                std::ostream& out = std::cout, std::ostream& err = std::cerr);

    // The words after the program name, left to right.
    void Parse(int argc, char** argv);
    // The program has no help text.
    void ShowHelp() {}

    // The user directories when some were named, else the default series.
    void Execute();
    void ExecuteDefault();
    void ExecuteUserDirectories();

    void TestRawOnVolatile();
    void TestRawOnMemoryCard();
    void TestOnVolatile();
    void TestOnMemoryCard();
    void TestConfig(const std::string& configurationFile, int threads);

    // Raw writes with fprintf to `fileName` in `directory`; with `remove` the
    // test's file and the folders this run made for it are deleted after.
    void TestRaw(const std::string& directory, const std::string& fileName, bool remove);
    // Messages through the logger "rootLogger"; the file in `directory` is
    // only created empty by the write check.
    void Test(const std::string& directory, const std::string& fileName, bool remove, int threads);
    // The measurement alone: "No rootLogger defined!" without the logger.
    void Test(int threads);
    // `threads` measuring threads, joined in order, then their rates and the total.
    void Execute(Oru::Wy::Core::ILogger* logger, int threads);
    // One measuring thread's loop; `result` gets the rate, 0 when it fails.
    void LibLogExecute(Oru::Wy::Core::ILogger* logger, int thread, long long& result);

    // Creates the directory when missing and empties or creates the file.
    void CheckWriteAccess(const std::string& directory, const std::string& fileName);
    // The same with a path split at its last slash past the first character.
    void CheckWriteAccess(const std::string& filePath);
    // Every missing leading part and then the whole path, mode 0775; the
    // memory card's mount point is never made.
    void CreateDirectory(const std::string& path);
    // Reports a directory of the tree it cannot open; deletes `fileName` in
    // it (none when empty) and then, deepest first, the folders of its path
    // that this run created, when they are empty.
    void RemoveDirectory(const std::string& directory, const std::string& fileName);

    static std::string GetFilePath(const std::string& directory, const std::string& fileName);
    // "" and "." exist; otherwise any entry of that name.
    static bool IsDirectoryExists(const std::string& path);

    int GetDuration() const { return _duration; }
    bool IsVerbose() const { return _verbose; }
    const std::vector<std::string>& GetDirectories() const { return _directories; }

private:
    // The progress of second `second` after `messages` messages.
    void Progress(long long messages, int second);
    // As the wrappers print them.
    void Report(const DirectoryError& error);
    void Report(const FileWriteError& error);
    void TestRawNoException(const std::string& directory);
    void TestNoException(const std::string& directory);
    // Walks the tree below `directory` for the reports only.
    void Walk(const std::string& directory);

    bool _verbose;
    int _duration;
    std::vector<std::string> _directories;
    const LoggingLocations _locations;
    // Guards writes to _out while a measuring thread prints its progress:
    // the stream may be any stream, not only the synchronised standard one.
    Oru::Wy::Core::Mutex _outMutex;
    std::ostream& _out;
    std::ostream& _err;
    // The directories CreateDirectory made, in order; main thread only.
    std::vector<std::string> _created;
};

} // namespace Oru::Tools::LoggingSpeed
