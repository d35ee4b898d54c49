// Snapshot and reset of the process-wide state that tests change.
#include "support/ProcessState.h"

#include "Oru/Wy/Core/Logging/LoggerManager.h"
#include "Oru/Wy/Core/Logging/LoggingUtils.h"

#include <QtGlobal>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace Oru::Testing {

namespace {

// Copies the environment and working folder when the test program starts, then compares against
// that copy after each test and puts back what differs. Logging and the Qt message handler go
// first, and the added resets run last, so they see the restored environment. The list of resets
// is shared by all listeners, while the copy belongs to one listener.
std::vector<std::function<void()>>& Resets()
{
    // Built on first use, so a reset added during another source file's static initialisation
    // finds a live list whatever the initialisation order.
    static std::vector<std::function<void()>> resets;
    return resets;
}

std::map<std::string, std::string> CurrentEnvironment()
{
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The first '=' splits the entry: "A=b=c" gives name "A" and value "b=c". An entry without
        // one is skipped.
        const char* equals = std::strchr(*entry, '=');
        if (equals != nullptr)
            variables.emplace(std::string(*entry, static_cast<size_t>(equals - *entry)), std::string(equals + 1));
    }
    return variables;
}

} // namespace

void ProcessStateListener::AddReset(std::function<void()> reset)
{
    Resets().push_back(std::move(reset));
}

void ProcessStateListener::OnTestProgramStart(const ::testing::UnitTest&)
{
    _environment = CurrentEnvironment();
    std::error_code ignored;
    _workingFolder = std::filesystem::current_path(ignored);
}

void ProcessStateListener::OnTestEnd(const ::testing::TestInfo&)
{
    oru::logging::LoggingManager::Reset();
    qInstallMessageHandler(nullptr);
    Oru::Wy::Core::LoggingUtils::SetConfigFolders({});
    RestoreEnvironment();
    RestoreWorkingFolder();
    for (const auto& reset : Resets())
        reset();
}

// Writes only what differs: a test that left the environment alone changes
// nothing that another thread might be reading.
void ProcessStateListener::RestoreEnvironment() const
{
    // A copy, because unsetenv and setenv may change environ during the loops.
    const std::map<std::string, std::string> current = CurrentEnvironment();
    for (const auto& [name, value] : current) {
        if (_environment.count(name) == 0)
            ::unsetenv(name.c_str());
    }
    for (const auto& [name, value] : _environment) {
        const auto found = current.find(name);
        if (found == current.end() || found->second != value)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
}

void ProcessStateListener::RestoreWorkingFolder() const
{
    std::error_code ignored;
    // An empty saved folder means that reading it failed at the start, so nothing is restored. If
    // a test deleted its working folder, current_path returns an empty path, which differs, and
    // the change back still happens.
    if (!_workingFolder.empty() && std::filesystem::current_path(ignored) != _workingFolder)
        std::filesystem::current_path(_workingFolder, ignored);
}

} // namespace Oru::Testing
