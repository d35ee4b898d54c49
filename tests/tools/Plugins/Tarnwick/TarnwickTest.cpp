// The flash validation tool against an in-memory flash: sector lists, the pattern and its CRC, job counts, checks and the single end.
#include "Tarnwick/Tarnwick.h"

#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Crc16.h"

#include "support/MemoryFlash.h"
#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <ios>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::Testing;
using Oru::DevireController::Tools::Tarnwick;
using Level = oru::logging::ILogger::Level;
using Kind = MemoryFlash::Kind;
using Bytes = std::vector<uint8_t>;

namespace {

const std::string Id = "0x1234 A-AB";

std::vector<uint16_t> Range(int first, int last)
{
    std::vector<uint16_t> sectors;
    for (int sector = first; sector <= last; ++sector)
        sectors.push_back(static_cast<uint16_t>(sector));
    return sectors;
}

// The jobs of one sector, in queue order.
std::vector<std::string> SectorJobs(uint16_t sector, bool crc)
{
    const std::string s = std::to_string(sector);
    std::vector<std::string> jobs{"erase " + s, "write " + s};
    if (crc)
        jobs.push_back("crc " + s);
    jobs.push_back("read " + s);
    return jobs;
}

} // namespace

class TarnwickTest : public ::testing::Test
{
protected:
    std::unique_ptr<Tarnwick> Tool(uint16_t first, uint16_t last, bool crc)
    {
        return std::make_unique<Tarnwick>(Id, flash, first, last, [this] { ++finished; }, crc, &logger);
    }

    // Runs the jobs one at a time: the number of finished calls after each.
    std::vector<int> RunCounting()
    {
        std::vector<int> calls;
        while (flash.RunNext())
            calls.push_back(finished);
        return calls;
    }

    std::vector<std::string> Errors() const { return logger.MessagesAt(Level::Error); }

    MemoryFlash flash;
    RecordingLogger logger{Level::Trace};
    int finished = 0;
};

struct SectorsCase
{
    const char* name;
    uint16_t first;
    uint16_t last;
    std::vector<uint16_t> sectors;
};

class TarnwickSectorsTest : public TarnwickTest, public ::testing::WithParamInterface<SectorsCase>
{
};

// First 0 selects the defaults; a range is capped at 256, both ends included.
TEST_P(TarnwickSectorsTest, SectorListFollowsFirstAndLast)
{
    const SectorsCase& c = GetParam();
    EXPECT_EQ(c.sectors, Tool(c.first, c.last, true)->Sectors());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TarnwickSectorsTest,
    ::testing::Values(SectorsCase{"DefaultsWhateverTheLast", 0, 100, {2, 247, 127, 22, 1, 246}},
                      SectorsCase{"CappedAt256", 250, 259, Range(250, 256)},
                      SectorsCase{"OneSector", 10, 10, {10}},
                      SectorsCase{"FirstAboveTheCap", 300, 400, {}},
                      SectorsCase{"FirstAboveLast", 5, 4, {}},
                      SectorsCase{"WholeFlash", 1, 65535, Range(1, 256)}),
    [](const ::testing::TestParamInfo<SectorsCase>& info) { return std::string(info.param.name); });

// The default constructor's list, and defaults inserted in front of a list.
TEST_F(TarnwickTest, DefaultSectorsGoInFront)
{
    Tarnwick tool(Id, flash, {}, false, nullptr);
    EXPECT_EQ((std::vector<uint16_t>{2, 247, 127, 22, 1, 246}), tool.Sectors());
    tool.SetSectors(30, 31);
    tool.SetDefaultSectors();
    EXPECT_EQ((std::vector<uint16_t>{2, 247, 127, 22, 1, 246, 2, 247, 127, 22, 1, 246, 30, 31}), tool.Sectors());
}

// 16 blocks of 256 bytes from 0x00 to 0xFF; its CRC-16/ARC only when CRCs are checked.
TEST_F(TarnwickTest, PatternAndItsCrc)
{
    const auto checked = Tool(0, 0, true);
    const Bytes& pattern = checked->Pattern();
    ASSERT_EQ(4096u, pattern.size());
    for (int block = 0; block < 16; ++block)
        EXPECT_EQ(Bytes(256, static_cast<uint8_t>(17 * block)),
                  Bytes(pattern.begin() + block * 256, pattern.begin() + block * 256 + 256))
            << "block " << block;
    EXPECT_EQ(0x7C25, checked->ExpectedCrc());
    EXPECT_EQ(0, Tool(0, 0, false)->ExpectedCrc());
}

// Sizes that are no multiple of 16: blocks of size / 16 while whole ones fit, the rest 0.
TEST_F(TarnwickTest, PatternOfOtherSizes)
{
    auto tool = Tool(0, 0, false);
    tool->SetGradientData(47);
    Bytes expected;
    for (int block = 0; block < 23; ++block)
        expected.insert(expected.end(), 2, static_cast<uint8_t>(17 * block % 256));
    expected.push_back(0);
    EXPECT_EQ(expected, tool->Pattern());

    tool->SetGradientData(20);
    expected.clear();
    for (int block = 0; block < 20; ++block)
        expected.push_back(static_cast<uint8_t>(17 * block % 256));
    EXPECT_EQ(expected, tool->Pattern());

    EXPECT_THROW(tool->SetGradientData(15), Oru::Wy::Core::BaseException);
}

// The run: the sector-1 erase first, then per sector erase, write, CRC and read, in list order.
TEST_F(TarnwickTest, ValidateQueuesTheJobsInOrder)
{
    for (const bool crc : {true, false}) {
        MemoryFlash module;
        int calls = 0;
        Tarnwick tool(Id, module, [&] { ++calls; }, crc, nullptr);
        tool.Validate();
        EXPECT_EQ(crc ? 25 : 19, module.GetJobCount());
        module.RunAll();
        std::vector<std::string> expected{"erase 1"};
        for (const uint16_t sector : Tarnwick::DefaultSectors) {
            const std::vector<std::string> jobs = SectorJobs(sector, crc);
            expected.insert(expected.end(), jobs.begin(), jobs.end());
        }
        EXPECT_EQ(expected, module.Jobs());
        EXPECT_EQ(1, calls);
        EXPECT_EQ(tool.Pattern(), module.Sector(127));
    }
}

// A clean sector's log lines, and the finished call only after the very last job.
TEST_F(TarnwickTest, CleanRunLogsEachJobAndFinishesAfterTheLast)
{
    auto tool = Tool(22, 22, true);
    tool->Validate();
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 1}), RunCounting());
    EXPECT_EQ((std::vector<std::string>{Id + " Validating sector 22", Id + " Erase job finished on sector: 22",
                                        Id + " Write job finished on sector: 22", Id + " sector 22 crc 0x7c25",
                                        Id + " Read job finished on sector: 22"}),
              logger.Messages());
    EXPECT_EQ(std::vector<std::string>{Id + " Validating sector 22"}, logger.MessagesAt(Level::Debug));
    EXPECT_TRUE(Errors().empty());
}

// An empty list queues only the sector-1 erase, and finishes after it.
TEST_F(TarnwickTest, EmptyListFinishesAfterTheHeaderErase)
{
    auto tool = Tool(300, 400, true);
    tool->Validate();
    EXPECT_EQ(std::vector<int>{1}, RunCounting());
    EXPECT_EQ(std::vector<std::string>{"erase 1"}, flash.Jobs());
}

struct CheckCase
{
    const char* name;
    // Scripted before the run.
    Kind failing;
    bool fail;
    // Sector 22's bytes changed after its write.
    bool corrupt;
    std::vector<std::string> errors;
};

class TarnwickCheckTest : public TarnwickTest, public ::testing::WithParamInterface<CheckCase>
{
};

// Failures and mismatches are logged at Error, reach the failure report with the same texts
// (a failure known only to the log was a run that looked clean) and never stop the run,
// which finishes once.
TEST_P(TarnwickCheckTest, FailureIsLoggedAndTheRunFinishesOnce)
{
    const CheckCase& c = GetParam();
    if (c.fail)
        flash.Fail(c.failing, 22);
    auto tool = Tool(22, 23, true);
    std::vector<std::string> reported;
    tool->SetFailureReport([&](const std::string& text) { reported.push_back(text); });
    tool->Validate();
    std::vector<int> calls;
    while (flash.RunNext()) {
        calls.push_back(finished);
        if (c.corrupt && flash.Jobs().back() == "write 22")
            flash.Put(22, Bytes(1, 0x5A));
    }
    std::vector<int> expected(8, 0);
    expected.push_back(1);
    EXPECT_EQ(expected, calls);
    // The CRCs the module computes of an erased and of the corrupted sector.
    Bytes corrupted = tool->Pattern();
    corrupted[0] = 0x5A;
    Bytes erased(4096, 0xFF);
    std::vector<std::string> errors;
    for (std::string error : c.errors) {
        for (const auto& [token, bytes] : {std::pair{"{erased}", &erased}, std::pair{"{corrupted}", &corrupted}}) {
            if (const auto at = error.find(token); at != std::string::npos) {
                std::ostringstream crc;
                crc << std::hex << Oru::Wy::Core::Crc16().Value(bytes->data(), 4096);
                error.replace(at, std::string(token).size(), crc.str());
            }
        }
        errors.push_back(error);
    }
    EXPECT_EQ(errors, Errors());
    EXPECT_EQ(errors, reported);
    EXPECT_EQ(static_cast<int>(errors.size()), tool->Failures());
}

INSTANTIATE_TEST_SUITE_P(
    Checks, TarnwickCheckTest,
    ::testing::Values(
        CheckCase{"EraseFails", Kind::Erase, true, false, {Id + " Erase job failed on sector: 22"}},
        CheckCase{"WriteFails",
                  Kind::Write,
                  true,
                  false,
                  {Id + " Write job failed on sector: 22", Id + " sector 22 crc 0x{erased} expected 7c25",
                   Id + " Read job finished on sector: 22. Read data not equal to written data"}},
        CheckCase{"ReadFails", Kind::Read, true, false, {Id + " Read job failed on sector: 22"}},
        CheckCase{"CrcRequestFails", Kind::Crc, true, false, {Id + " Crc job failed on sector: 22"}},
        CheckCase{"BytesDiffer",
                  Kind::Read,
                  false,
                  true,
                  {Id + " sector 22 crc 0x{corrupted} expected 7c25",
                   Id + " Read job finished on sector: 22. Read data not equal to written data"}}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Every job failing, sector 256 outside the flash among them: still exactly one finished call, after the last job.
TEST_F(TarnwickTest, EveryJobFailingStillFinishesOnce)
{
    for (const Kind kind : {Kind::Erase, Kind::Write, Kind::Read, Kind::Crc}) {
        flash.Fail(kind, 1, 2);
        for (uint16_t sector = 250; sector <= 255; ++sector)
            flash.Fail(kind, sector);
    }
    auto tool = Tool(250, 259, true);
    ASSERT_EQ(7u, tool->Sectors().size());
    tool->Validate();
    const std::vector<int> calls = RunCounting();
    ASSERT_EQ(1u + 7 * 4, calls.size());
    EXPECT_EQ(std::vector<int>(calls.size() - 1, 0), std::vector<int>(calls.begin(), calls.end() - 1));
    EXPECT_EQ(1, calls.back());
    EXPECT_EQ(7u * 4, Errors().size());
}

// Catches failures that only a logger hears: without one they still reach the report.
TEST_F(TarnwickTest, FailuresReachTheReportWithoutALogger)
{
    flash.Fail(Kind::Erase, 22);
    Tarnwick tool(Id, flash, 22, 22, [this] { ++finished; }, true, nullptr);
    std::vector<std::string> reported;
    tool.SetFailureReport([&](const std::string& text) { reported.push_back(text); });
    tool.Validate();
    RunCounting();
    EXPECT_EQ(std::vector<std::string>{Id + " Erase job failed on sector: 22"}, reported);
    EXPECT_EQ(1, tool.Failures());
    EXPECT_EQ(1, finished);
}

// The finished function may release the tool, also when the header erase is the last job.
TEST_F(TarnwickTest, FinishedFunctionMayReleaseTheTool)
{
    for (const uint16_t first : {22, 300}) {
        MemoryFlash module;
        std::unique_ptr<Tarnwick> tool;
        int calls = 0;
        tool = std::make_unique<Tarnwick>(Id, module, first, first, [&] {
            ++calls;
            tool.reset();
        }, true, nullptr);
        tool->Validate();
        module.RunAll();
        EXPECT_EQ(1, calls) << first;
        EXPECT_EQ(nullptr, tool) << first;
    }
}

// CRC checks off: three jobs per sector and no CRC line; a null logger reports nothing and still finishes.
TEST_F(TarnwickTest, WithoutCrcChecksOrLogger)
{
    auto tool = Tool(22, 23, false);
    tool->Validate();
    EXPECT_EQ(7, flash.GetJobCount());
    flash.RunAll();
    EXPECT_EQ(1, finished);
    for (const std::string& message : logger.Messages())
        EXPECT_EQ(std::string::npos, message.find("crc")) << message;

    MemoryFlash module;
    module.Fail(Kind::Write, 5);
    int calls = 0;
    Tarnwick silent(Id, module, 5, 5, [&] { ++calls; }, true, nullptr);
    silent.Validate();
    module.RunAll();
    EXPECT_EQ(1, calls);
}

// A sector validated on its own counts its jobs before queuing them.
TEST_F(TarnwickTest, OneSectorValidatedAloneFinishesAfterItsJobs)
{
    auto tool = Tool(300, 300, true);
    tool->Validate(40);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1}), RunCounting());
    EXPECT_EQ(SectorJobs(40, true), flash.Jobs());
}

// Jobs that others queued on the flash before the run are not counted as the tool's.
TEST_F(TarnwickTest, JobsQueuedBeforeTheRunDoNotDelayItsEnd)
{
    flash.Read(std::make_shared<Bytes>(), 24, 1, 0, {});
    flash.Crc(9, {});
    auto tool = Tool(22, 22, true);
    tool->Validate();
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0, 1}), RunCounting());
}
