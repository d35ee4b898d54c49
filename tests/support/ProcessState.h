// Puts process-wide state back after every test, so that a whole test binary runs as one process per test would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace Oru::Testing {

// Registered once by the test entry point. After each test it drops the
// installed logging back end, Qt's message handler and the logging
// configuration folders, and brings the environment and the working folder
// back to what they were at program start; then it runs the resets added with
// AddReset. The main thread calls it while no thread of a test still runs.
class ProcessStateListener : public ::testing::EmptyTestEventListener
{
public:
    // State of a library that only some test binaries link, reset after the
    // common state, in the order added. Called before main (ProcessStateReset).
    static void AddReset(std::function<void()> reset);

    void OnTestProgramStart(const ::testing::UnitTest& unitTest) override;
    void OnTestEnd(const ::testing::TestInfo& testInfo) override;

private:
    void RestoreEnvironment() const;
    void RestoreWorkingFolder() const;

    std::map<std::string, std::string> _environment;
    std::filesystem::path _workingFolder;
};

// Adds a reset during static initialisation of the binary that needs it.
struct ProcessStateReset
{
    explicit ProcessStateReset(std::function<void()> reset) { ProcessStateListener::AddReset(std::move(reset)); }
};

} // namespace Oru::Testing
