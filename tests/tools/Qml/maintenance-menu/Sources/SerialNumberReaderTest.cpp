// The serial number and motherboard revision through a stand-in i2cdump: its arguments, the
// text taken from its output, the defaults and the one run per reader.
#include "Sources/SerialNumberReader.h"

#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/NullPendingTasks.h"
#include "support/RecordingLoggerFactory.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <QCoreApplication>
#include <QEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using Oru::Testing::Lines;
using Oru::Testing::ReadFile;
using Oru::Testing::TemporaryFolder;
using ::testing::ElementsAre;

namespace {

// What i2cdump prints for bytes 0 to 6 holding "U123456".
const std::string Dump = "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
                         "00: 55 31 32 33 34 35 36                               U123456\n";

class SerialNumberReaderTest : public ::testing::Test
{
protected:
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A stand-in that records its arguments, one line per run, prints `output` and exits with `code`.
    std::string Stub(const std::string& output, int code = 0)
    {
        std::ofstream(folder.Path() / "output", std::ios::binary) << output;
        const auto stub = folder.Path() / "i2cdump";
        std::ofstream(stub) << "#!/bin/sh\necho \"$*\" >> '" << (folder.Path() / "arguments").string() << "'\n"
                            << "cat '" << (folder.Path() / "output").string() << "'\nexit " << code << "\n";
        std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
        return stub.string();
    }

    std::vector<std::string> Runs() const { return Lines(ReadFile(folder.Path() / "arguments")); }

    TemporaryFolder folder{"oru-serial"};
    Oru::Testing::NullPendingTasks pendingTasks;
    // Null loggers, as in the menu: a process that logs its end at Trace consumes the output there.
    Oru::Testing::RecordingLoggerFactory loggers{true};
    Oru::Wy::Qt::Core::ProcessFactory processes{pendingTasks, loggers};
};

// Bytes 0 to 6 of device 0x50 on bus 2, read once per reader.
TEST_F(SerialNumberReaderTest, ReadsTheSerialNumberOnce)
{
    SerialNumberReader reader(processes, Stub(Dump));
    EXPECT_EQ(reader.GetDevireSerialNumber(), "U123456");
    EXPECT_EQ(reader.GetDevireSerialNumber(), "U123456");
    EXPECT_THAT(Runs(), ElementsAre("-r 0x00-0x06 -y 2 0x50 b"));
}

struct DumpCase
{
    const char* name;
    std::string output;
    int code;
    std::string serialNumber;
};

class SerialNumberReaderDumpTest : public SerialNumberReaderTest, public ::testing::WithParamInterface<DumpCase>
{
};

// The text from the output's last capital U without trailing white space, or the default.
TEST_P(SerialNumberReaderDumpTest, TakesTheTextFromTheLastU)
{
    SerialNumberReader reader(processes, Stub(GetParam().output, GetParam().code));
    EXPECT_EQ(reader.GetDevireSerialNumber(), GetParam().serialNumber);
    EXPECT_EQ(Runs().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Dumps, SerialNumberReaderDumpTest,
    ::testing::Values(DumpCase{"Dump", Dump, 0, "U123456"},
                      DumpCase{"LineEndTrimmed", "U123456\n", 0, "U123456"},
                      DumpCase{"BlanksTrimmed", "x U7654321  \r\n", 0, "U7654321"},
                      DumpCase{"LastUCounts", "U111111 then U222222\n", 0, "U222222"},
                      DumpCase{"NoU", "00: 31 32 33\n", 0, "U000000"},
                      DumpCase{"Empty", "", 0, "U000000"},
                      DumpCase{"UAfterZeroByte", std::string("ab\0U123456\n", 11), 0, "U000000"},
                      DumpCase{"FailedButPrinted", "U424242\n", 1, "U424242"},
                      DumpCase{"FailedSilently", "", 2, "U000000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without i2cdump the default comes back, and the missing program is not tried again.
TEST_F(SerialNumberReaderTest, MissingProgramGivesTheDefault)
{
    SerialNumberReader reader(processes, (folder.Path() / "missing" / "i2cdump").string());
    EXPECT_EQ(reader.GetDevireSerialNumber(), "U000000");
    EXPECT_EQ(reader.GetDevireSerialNumber(), "U000000");
    EXPECT_EQ(reader.ReadDevireSerialNumber("U999999"), "U999999");
    EXPECT_EQ(reader.GetMotherboardRevisionNumber(), "00");
}

// Bytes 7 and 8: the whole output, "00" when it is empty; read once per reader.
TEST_F(SerialNumberReaderTest, MotherboardRevision)
{
    SerialNumberReader empty(processes, Stub(""));
    EXPECT_EQ(empty.GetMotherboardRevisionNumber(), "00");
    EXPECT_EQ(empty.GetMotherboardRevisionNumber(), "00");
    EXPECT_THAT(Runs(), ElementsAre("-r 0x07-0x08 -y 2 0x50 b"));

    SerialNumberReader printed(processes, Stub("07: 30 41 \n"));
    EXPECT_EQ(printed.GetMotherboardRevisionNumber(), "07: 30 41 \n");
    EXPECT_EQ(printed.GetMotherboardRevisionNumber(), "07: 30 41 \n");
    EXPECT_EQ(Runs().size(), 2u);
}

} // namespace
