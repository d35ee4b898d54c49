// A child-program tile: its program and single argument, a crash shown as an error, and a
// child killed at its time-out.
#include "Sources/ViewModels/ChildToolViewModel.h"

#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/NullPendingTasks.h"
#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

using Oru::Testing::ReadFile;
using Oru::Testing::RecordingProcessFactory;
using Oru::Testing::TemporaryFolder;

namespace {

class ChildToolViewModelTest : public ::testing::Test
{
protected:
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A shell script of the temporary folder.
    QString Script(const std::string& name, const std::string& body)
    {
        const auto path = folder.Path() / name;
        std::ofstream(path) << body;
        return QString::fromStdString(path.string());
    }

    TemporaryFolder folder{"oru-child-tool"};
    Oru::Testing::NullPendingTasks pendingTasks;
    Oru::Testing::RecordingLoggerFactory loggers{true};
    Oru::Wy::Qt::Core::ProcessFactory processes{pendingTasks, loggers};
};

// The program gets the one argument as it is, without a shell.
TEST_F(ChildToolViewModelTest, StartsTheProgramWithItsArgument)
{
    RecordingProcessFactory recording;
    ChildToolViewModel entry(recording, "Child", "", 0, "/usr/bin/tool", "a b; c", 1000);
    entry.execute();
    ASSERT_EQ(recording.created.size(), 1u);
    const auto& started = recording.created[0].process->started;
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, "/usr/bin/tool");
    EXPECT_EQ(started[0].arguments, QStringList{"a b; c"});
    EXPECT_TRUE(entry.GetStatus().isEmpty());
}

// A normal end leaves the status as it was, whatever the exit code.
TEST_F(ChildToolViewModelTest, NormalEndKeepsTheStatus)
{
    ChildToolViewModel entry(processes, "Child", "", 0, "/bin/sh", Script("exit.sh", "exit 3\n"), 10000);
    entry.execute();
    EXPECT_TRUE(entry.GetStatus().isEmpty());
}

// A crash shows "Error " and the exit code the process interface gives for it.
TEST_F(ChildToolViewModelTest, CrashShowsAnError)
{
    ChildToolViewModel entry(processes, "Child", "", 0, "/bin/sh", Script("crash.sh", "kill -SEGV $$\n"), 10000);
    entry.execute();
    EXPECT_EQ(entry.GetStatus(), "Error -1");
}

// A child still running at the time-out is killed before the click returns; the status stays.
TEST_F(ChildToolViewModelTest, LateChildIsKilled)
{
    const auto pidFile = folder.Path() / "pid";
    ChildToolViewModel entry(processes, "Child", "", 0, "/bin/sh",
                             Script("late.sh", "echo $$ > '" + pidFile.string() + "'\nexec sleep 60\n"), 1000);
    entry.execute();
    EXPECT_TRUE(entry.GetStatus().isEmpty());
    const std::string pid = ReadFile(pidFile);
    ASSERT_FALSE(pid.empty());
    EXPECT_NE(::kill(std::stoi(pid), 0), 0);
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
