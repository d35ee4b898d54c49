// The serial number read through a stand-in i2cdump that prints a scripted dump.
#include "Oru/Quellan/Infrastructure/SerialNumberReader.h"

#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Oru::Quellan::Infrastructure::SerialNumberReader;
using Oru::Testing::Lines;
using Oru::Testing::ReadFile;
using Oru::Testing::TemporaryFolder;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

class SerialNumberReaderTest : public ::testing::Test
{
protected:
    // A process log at Trace takes the child's output for its end line; the reader needs it.
    SerialNumberReaderTest() { _loggers.Get("Process")->SetLevel(oru::logging::ILogger::Debug); }

    // A stand-in that records its arguments, one run a line, and prints `dump` (printf escapes).
    QString Stub(const std::string& dump)
    {
        const fs::path program = _folder.Path() / "i2cdump";
        std::ofstream(program) << "#!/bin/sh\necho \"$*\" >> '" << Calls().string() << "'\nprintf '" << dump
                               << "'\n";
        fs::permissions(program, fs::perms::owner_all);
        return QString::fromStdString(program.string());
    }
    fs::path Calls() const { return _folder.Path() / "calls"; }

    TemporaryFolder _folder{"quellan-serial"};
    Oru::Testing::RecordingLoggerFactory _loggers;
    // The registry keeps each child until its end, as the launcher's does.
    Oru::Wy::Core::TimerFactory _timers;
    Oru::Wy::Core::PendingTaskFactory _taskFactory{_timers, _loggers};
    Oru::Wy::Core::PendingTasks _tasks{_taskFactory, _loggers};
    Oru::Wy::Qt::Core::ProcessFactory _processes{_tasks, _loggers};
};

// Catches a number cut at the wrong U, one that keeps the line break, text after a zero
// byte taken in, or a missing default.
TEST_F(SerialNumberReaderTest, TakesTheTextFromTheLastCapitalU)
{
    struct Case
    {
        const char* name;
        std::string dump;
        std::string expected;
    };
    const Case cases[] = {
        {"serial line", "00: 55 31 32 33 34 35 36    U123456\\n", "U123456"},
        {"two lines", "     0  1  2\\n00: 55 31 32    U12 \\nrest\\n", "U12 \\nrest"},
        {"earlier U and lower u", "U999 00: u 55 31    U1u\\n", "U1u"},
        {"digits only", "00: 31 32 33    123\\n", "U000000"},
        {"empty", "", "U000000"},
        {"zero byte", "00: 55 31    U1\\000U2\\n", "U1"},
    };
    for (const auto& c : cases) {
        SerialNumberReader reader(_processes, Stub(c.dump));
        std::string expected = c.expected;
        // The escapes of the table as the stand-in prints them.
        for (std::size_t at; (at = expected.find("\\n")) != std::string::npos;)
            expected.replace(at, 2, "\n");
        EXPECT_EQ(expected, reader.GetSerialNumber()) << c.name;
    }
}

// Catches arguments in another order, a shell in between, or a second run per reader.
TEST_F(SerialNumberReaderTest, RunsTheDumpOnceWithItsSixArguments)
{
    SerialNumberReader reader(_processes, Stub("U123456\\n"));
    EXPECT_EQ("U123456", reader.GetSerialNumber());
    EXPECT_EQ("U123456", reader.GetSerialNumber());
    EXPECT_THAT(Lines(ReadFile(Calls())), ElementsAre("-r 0x00-0x06 -y 2 0x50 b"));
}

// Catches a reader that throws, hangs or answers empty when the board has no i2cdump.
TEST_F(SerialNumberReaderTest, WithoutTheProgramGivesTheDefault)
{
    SerialNumberReader reader(_processes, QString::fromStdString((_folder.Path() / "missing").string()));
    EXPECT_EQ("U000000", reader.GetSerialNumber());
    EXPECT_EQ("fallback", reader.Read("fallback"));
}

} // namespace
