// The OLED pack flashing tool against an in-memory flash: job order, sector layout, update checks, failures, dump and export.
#include "Skivel/Skivel.h"

#include "tools/Plugins/Skivel/TestPacks.h"

#include "Oru/Wy/Core/BaseException.h"

#include "support/MemoryFlash.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Oru::Testing;
using Oru::DevireController::Features::JobStatus;
using Oru::DevireController::Tools::Skivel;
using Oru::ResourcesLibrary::SkivelPack;
using Level = oru::logging::ILogger::Level;
using Kind = MemoryFlash::Kind;
using Bytes = std::vector<uint8_t>;

namespace {

const std::string Id = "0x1234 E-AB";

// 25 icons in 3 sectors and 2 screens in 4 sectors; icons sector 2 in the header.
PackLayout Layout(uint32_t icons = 25, uint32_t screens = 2, uint32_t iconsSector = 2)
{
    PackLayout layout;
    layout.iconsCount = icons;
    layout.screensCount = screens;
    layout.iconsSector = iconsSector;
    return layout;
}

std::vector<std::string> Repeat(const std::string& job, int times)
{
    return std::vector<std::string>(static_cast<std::size_t>(times), job);
}

std::vector<std::string> Concat(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

class SkivelTest : public ::testing::Test
{
protected:
    // A tool on `pack` whose finished calls are recorded.
    std::unique_ptr<Skivel> Tool(const SkivelPack& pack, uint16_t firstIconsSector = 0,
                                 Oru::Wy::Core::ILogger* log = nullptr, const std::string& name = Id)
    {
        return std::make_unique<Skivel>(
            name, flash, pack, [this](JobStatus status) { finished.push_back(status); }, firstIconsSector,
            log == nullptr ? &logger : log);
    }

    // Sector 1 holds the header of `pack`.
    void Holds(const SkivelPack& pack) { flash.Put(1, HeaderBytes(pack)); }

    // The pack's sectors lie where a write puts them, icons from `firstIcons`.
    void ExpectWritten(const SkivelPack& pack, uint16_t firstIcons)
    {
        EXPECT_EQ(HeaderBytes(pack), flash.Sector(1));
        for (std::size_t i = 0; i < pack.IconSectors().size(); ++i)
            EXPECT_EQ(pack.IconSectors()[i], flash.Sector(static_cast<uint16_t>(firstIcons + i))) << "icon sector " << i;
        for (std::size_t i = 0; i < pack.ScreenSectors().size(); ++i)
            EXPECT_EQ(pack.ScreenSectors()[i], flash.Sector(static_cast<uint16_t>(247 + i))) << "screen sector " << i;
    }

    std::vector<std::string> Errors() const { return logger.MessagesAt(Level::Error); }

    MemoryFlash flash;
    RecordingLogger logger{Level::Trace};
    std::vector<JobStatus> finished;
};

// Update reads the header once and writes nothing when the module holds the pack.
TEST_F(SkivelTest, UpdateOfAModuleHoldingThePackReadsTheHeaderOnly)
{
    const SkivelPack pack = MakePack(Layout());
    Holds(pack);
    auto tool = Tool(pack);
    tool->Update();
    flash.RunAll();

    EXPECT_EQ(std::vector<std::string>{"read 1"}, flash.Jobs());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, finished);
    EXPECT_EQ((std::vector<std::string>{Id + " Read header job finished on sector: 1",
                                        Id + " Icons and screens are up to date for the module"}),
              logger.Messages());
}

// Only the first 24 bytes count: names differ, the pack is still up to date.
TEST_F(SkivelTest, UpdateComparesTheFirstTwentyFourBytesOnly)
{
    PackLayout other = Layout();
    other.names = {"play", "stop"};
    const SkivelPack pack = MakePack(Layout());
    Holds(MakePack(other));
    auto tool = Tool(pack);
    tool->Update();
    flash.RunAll();
    EXPECT_EQ(std::vector<std::string>{"read 1"}, flash.Jobs());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, finished);
}

// An erased header is read three times in all, then the pack is written.
TEST_F(SkivelTest, UpdateOfAnErasedModuleReadsThreeTimesThenWritesThePack)
{
    const SkivelPack pack = MakePack(Layout());
    auto tool = Tool(pack);
    tool->Update();
    flash.RunAll();

    EXPECT_EQ(Concat(Repeat("read 1", 3), WriteJobs(2, 3, 4)), flash.Jobs());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, finished);
    ExpectWritten(pack, 2);

    std::string erased = "FF";
    for (int i = 1; i < 24; ++i)
        erased += " FF";
    const std::vector<std::string> debug = logger.MessagesAt(Level::Debug);
    EXPECT_EQ(3, std::count(debug.begin(), debug.end(), Id + " oled flash header " + erased));
    EXPECT_EQ(1, std::count(debug.begin(), debug.end(),
                            Id + " format version: 255.255.255.255 data: 255.255.255.255, 4294967295 icons at sector "
                                 "4294967295, 4294967295 screens, 9019431321 sectors, 36943590690816 bytes"));
}

// A header with the magic but another data version: one read, its fields logged, then the write.
TEST_F(SkivelTest, UpdateOfAnotherDataVersionReadsOnceThenWrites)
{
    PackLayout old = Layout(12, 1, 3);
    old.dataVersion = 0x01020300;
    Holds(MakePack(old));
    const SkivelPack pack = MakePack(Layout());
    auto tool = Tool(pack);
    tool->Update();
    flash.RunAll();

    EXPECT_EQ(Concat({"read 1"}, WriteJobs(2, 3, 4)), flash.Jobs());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, finished);
    const std::vector<std::string> debug = logger.MessagesAt(Level::Debug);
    ASSERT_GE(debug.size(), 5u);
    EXPECT_EQ(Id + " Read header job finished on sector: 1", debug[0]);
    EXPECT_EQ(Id + " format version: 0.5.1.0 data: 1.2.3.0, 12 icons at sector 3, 1 screens, 5 sectors, 20480 bytes",
              debug[1]);
    EXPECT_EQ(Id + " Flashing oled icons and screens", debug[2]);
    EXPECT_EQ(Id + " Starting icons and screens update for the module", debug[3]);
    ExpectWritten(pack, 2);
}

// A failed header read ends the update with its status; nothing is written.
TEST_F(SkivelTest, UpdateWhoseHeaderReadFailsEndsWithItsStatus)
{
    const SkivelPack pack = MakePack(Layout());
    flash.Fail(Kind::Read, 1);
    auto tool = Tool(pack);
    tool->Update();
    flash.RunAll();
    EXPECT_EQ(std::vector<std::string>{"read 1"}, flash.Jobs());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, finished);
    EXPECT_EQ((std::vector<std::string>{Id + " Read header job failed on sector: 1",
                                        Id + "Could not read the metatadata sector for the module"}),
              Errors());
}

struct LayoutCase
{
    const char* name;
    uint32_t icons;
    uint32_t screens;
    uint32_t headerIconsSector;
    uint16_t toolIconsSector;
    int firstIcons;
};

class SkivelLayoutTest : public SkivelTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// Icons go to the tool's sector (2 or more) or the header's, screens always from 247, the header last.
TEST_P(SkivelLayoutTest, WriteQueuesEverySectorInOrderAndTheHeaderLast)
{
    const LayoutCase& c = GetParam();
    const SkivelPack pack = MakePack(Layout(c.icons, c.screens, c.headerIconsSector));
    auto tool = Tool(pack, c.toolIconsSector);
    EXPECT_EQ(c.firstIcons, tool->IconsSector());
    tool->Write();
    flash.RunAll();

    const int iconSectors = static_cast<int>((c.icons + 9) / 10);
    EXPECT_EQ(WriteJobs(c.firstIcons, iconSectors, static_cast<int>(2 * c.screens)), flash.Jobs());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, finished);
    ExpectWritten(pack, static_cast<uint16_t>(c.firstIcons));
    // The header keeps the pack's own icons sector.
    EXPECT_EQ(c.headerIconsSector, flash.Sector(1)[12]);
    EXPECT_TRUE(Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SkivelLayoutTest,
    ::testing::Values(LayoutCase{"HeaderSector", 25, 2, 2, 0, 2}, LayoutCase{"ToolSectorFive", 25, 2, 2, 5, 5},
                      LayoutCase{"ToolSectorOneTakesTheHeaders", 25, 2, 4, 1, 4},
                      LayoutCase{"NoScreens", 25, 0, 2, 0, 2}, LayoutCase{"NoIcons", 0, 1, 2, 0, 2},
                      LayoutCase{"FullIconSector", 10, 1, 23, 0, 23}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The write run's log lines, in order.
TEST_F(SkivelTest, WriteLogsItsSectorRangesAndEachJob)
{
    const SkivelPack pack = MakePack(Layout(12, 1));
    auto tool = Tool(pack);
    tool->Write();
    flash.RunAll();
    const std::vector<std::string> expected{
        Id + " Flashing oled icons and screens",
        Id + " Erase header job finished on sector: 1",
        Id + " Writing 12 icons at sectors [2-4](2 sectors)",
        Id + " Writing 1 screens at sectors [247-249](2 sectors)",
        Id + " Erase job finished on sector: 2",
        Id + " Write job finished on sector: 2",
        Id + " Erase job finished on sector: 3",
        Id + " Write job finished on sector: 3",
        Id + " Erase job finished on sector: 247",
        Id + " Write job finished on sector: 247",
        Id + " Erase job finished on sector: 248",
        Id + " Write job finished on sector: 248",
        Id + " Write header job finished on sector: 1",
    };
    EXPECT_EQ(expected, logger.MessagesAt(Level::Debug));
}

// A pack without icons and screens writes its header at once and finishes.
TEST_F(SkivelTest, WriteOfAnEmptyPackWritesTheHeaderAndFinishes)
{
    const SkivelPack pack = MakePack(Layout(0, 0));
    auto tool = Tool(pack);
    tool->Write();
    flash.RunAll();
    EXPECT_EQ((std::vector<std::string>{"erase 1", "write 1"}), flash.Jobs());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, finished);
    EXPECT_EQ(HeaderBytes(pack), flash.Sector(1));
}

struct FailureCase
{
    const char* name;
    Kind kind;
    uint16_t sector;
    // The jobs that run: all of them, or only the header erase.
    bool allJobsRun;
    std::vector<std::string> errors;
};

class SkivelFailureTest : public SkivelTest, public ::testing::WithParamInterface<FailureCase>
{
};

// A failed job lets the queued ones run, leaves the header unwritten and ends the run with 1 exactly once.
TEST_P(SkivelFailureTest, FailedJobEndsTheRunOnceWithFailure)
{
    const FailureCase& c = GetParam();
    const SkivelPack pack = MakePack(Layout());
    flash.Fail(c.kind, c.sector);
    auto tool = Tool(pack);
    tool->Write();
    flash.RunAll();

    std::vector<std::string> jobs = WriteJobs(2, 3, 4);
    if (c.kind != Kind::Write || c.sector != 1)
        jobs.pop_back();
    EXPECT_EQ(c.allJobsRun ? jobs : std::vector<std::string>{"erase 1"}, flash.Jobs());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, finished);
    EXPECT_EQ(Bytes(4096, 0xFF), flash.Sector(1));
    EXPECT_EQ(c.errors, Errors());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SkivelFailureTest,
    ::testing::Values(
        FailureCase{"IconWrite", Kind::Write, 3, true, {Id + " Write job failed on sector: 3"}},
        FailureCase{"ScreenErase", Kind::Erase, 248, true, {Id + " Erase job failed on sector: 248"}},
        FailureCase{"LastWrite", Kind::Write, 250, true, {Id + " Write job failed on sector: 250"}},
        FailureCase{"HeaderErase",
                    Kind::Erase,
                    1,
                    false,
                    {Id + " Erase header job failed on sector: 1",
                     Id + " Could not erase the metadata sector for the module. Aborting."}},
        FailureCase{"HeaderWrite", Kind::Write, 1, true, {Id + " Write header job failed on sector: 1"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Pack sector lists that do not match the header's counts are refused when the header erase reports.
TEST_F(SkivelTest, SectorListsOtherThanTheHeaderCountsAreRefused)
{
    std::vector<uint8_t> bytes = PackBytes(Layout());
    SkivelPack icons;
    icons.SetHeader(bytes);
    icons.SetIcons(bytes);
    icons.SetIcons(bytes);
    SkivelPack screens;
    screens.SetHeader(bytes);
    screens.SetScreens(bytes);
    screens.SetScreens(bytes);

    for (const auto& [pack, text] : {std::pair{&icons, "PreCondition sectorCount == header.IconsSectorCount()"},
                                     std::pair{&screens, "PreCondition sectorCount == header.ScreensSectorCount()"}}) {
        MemoryFlash module;
        Skivel tool(Id, module, *pack, {}, 0, nullptr);
        tool.Write();
        try {
            module.RunNext();
            ADD_FAILURE() << "no exception for " << text;
        } catch (const Oru::Wy::Core::BaseException& e) {
            EXPECT_EQ(text, std::string(e.what()).substr(0, std::string(text).size()));
        }
    }
}

// Clear erases its range in one job and ends with that job's status.
TEST_F(SkivelTest, ClearErasesItsRangeInOneJob)
{
    for (uint16_t sector = 1; sector <= 255; ++sector)
        flash.Put(sector, Bytes(4096, 0x5A));
    const SkivelPack pack;
    auto tool = Tool(pack);
    tool->Clear(1, 255);
    flash.RunAll();
    EXPECT_EQ(std::vector<std::string>{"erase 1..255"}, flash.Jobs());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, finished);
    EXPECT_EQ(Bytes(4096, 0xFF), flash.Sector(1));
    EXPECT_EQ(Bytes(4096, 0xFF), flash.Sector(255));
    EXPECT_EQ(std::vector<std::string>{Id + " Erasing oled icons and screens"}, logger.Messages());

    MemoryFlash failing;
    failing.Fail(Kind::Erase, 11);
    std::vector<JobStatus> statuses;
    Skivel second(Id, failing, pack, [&](JobStatus status) { statuses.push_back(status); }, 0, nullptr);
    second.Clear(10, 2);
    failing.RunAll();
    EXPECT_EQ(std::vector<std::string>{"erase 10..11"}, failing.Jobs());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, statuses);
}

// Dump prints sectors 1 to 255 in order, each as 8192 hexadecimal digits, and reports no end.
TEST_F(SkivelTest, DumpPrintsEverySectorInOrder)
{
    Bytes sector17(4096);
    for (std::size_t i = 0; i < sector17.size(); ++i)
        sector17[i] = static_cast<uint8_t>(i);
    flash.Put(17, sector17);
    flash.Fail(Kind::Read, 30);
    const SkivelPack pack;
    auto tool = Tool(pack);
    std::ostringstream out;
    tool->Dump(out);
    flash.RunAll();

    const std::vector<std::string> lines = Lines(out.str());
    ASSERT_EQ(254u, lines.size());
    std::string erased;
    for (int i = 0; i < 4096; ++i)
        erased += "FF";
    EXPECT_EQ("1:" + erased, lines.front());
    EXPECT_EQ("255:" + erased, lines.back());
    std::string expected = "17:";
    for (int i = 0; i < 4096; ++i) {
        static const char digits[] = "0123456789ABCDEF";
        expected += digits[(i >> 4) & 15];
        expected += digits[i & 15];
    }
    EXPECT_EQ(expected, lines[16]);
    EXPECT_EQ("29:" + erased, lines[28]);
    EXPECT_EQ("31:" + erased, lines[29]);
    EXPECT_EQ('\n', out.str().back());
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(std::vector<std::string>{Id + "Could not read the sector 30"}, Errors());
}

// Export writes one 4096-byte file per sector into the working folder, named after the tool.
TEST_F(SkivelTest, ExportWritesOneFilePerSector)
{
    TemporaryFolder folder("skivel-export");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    flash.Put(17, Bytes(4096, 0x17));
    const SkivelPack pack;
    auto tool = Tool(pack);
    tool->Export();
    flash.RunAll();
    std::filesystem::current_path(previous);

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        ++files;
        EXPECT_EQ(4096u, std::filesystem::file_size(entry.path())) << entry.path();
    }
    EXPECT_EQ(255, files);
    const std::string sector17 = ReadFile(folder.Path() / (Id + "-sector17.raw"));
    EXPECT_EQ(std::string(4096, '\x17'), sector17);
    EXPECT_EQ(std::string(4096, '\xFF'), ReadFile(folder.Path() / (Id + "-sector1.raw")));
    EXPECT_EQ(std::string(4096, '\xFF'), ReadFile(folder.Path() / (Id + "-sector255.raw")));
    EXPECT_TRUE(finished.empty());
}

// Names that would leave the working folder or hide the file are made plain; real module ids stay.
TEST_F(SkivelTest, ExportFileNamesKeepToTheWorkingFolder)
{
    const SkivelPack pack;
    const struct
    {
        std::string name;
        std::string file;
    } cases[] = {
        {Id, Id + "-sector17.raw"},
        {"0x1 ../../etc/x", "0x1 .._.._etc_x-sector17.raw"},
        {"..", "_.-sector17.raw"},
        {std::string("a\0b", 3), "a_b-sector17.raw"},
        {"/abs", "_abs-sector17.raw"},
    };
    for (const auto& c : cases) {
        Skivel tool(c.name, flash, pack, {}, 0, nullptr);
        EXPECT_EQ(c.file, tool.ExportFileName(17));
    }
}

// The finished function may release the tool; nothing of the tool is touched afterwards.
TEST_F(SkivelTest, FinishedFunctionMayReleaseTheTool)
{
    const SkivelPack pack = MakePack(Layout());
    const struct
    {
        const char* name;
        void (*start)(Skivel&);
    } runs[] = {
        {"update", [](Skivel& tool) { tool.Update(); }},
        {"write", [](Skivel& tool) { tool.Write(); }},
        {"clear", [](Skivel& tool) { tool.Clear(1, 3); }},
    };
    for (const auto& run : runs) {
        MemoryFlash module;
        std::unique_ptr<Skivel> tool;
        int calls = 0;
        tool = std::make_unique<Skivel>(
            Id, module, pack,
            [&](JobStatus) {
                ++calls;
                tool.reset();
            },
            0, nullptr);
        run.start(*tool);
        module.RunAll();
        EXPECT_EQ(1, calls) << run.name;
        EXPECT_EQ(nullptr, tool) << run.name;
    }
}

// Without a logger nothing is reported, and the run still ends.
TEST_F(SkivelTest, WithoutLoggerTheRunStillEnds)
{
    const SkivelPack pack = MakePack(Layout());
    flash.Fail(Kind::Write, 3);
    Skivel tool(Id, flash, pack, [this](JobStatus status) { finished.push_back(status); }, 0, nullptr);
    tool.Write();
    flash.RunAll();
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, finished);
}

// A second tool's jobs queued behind a write run on the same flash do not keep the first run from ending.
TEST_F(SkivelTest, JobsOfAnotherToolDoNotKeepTheRunFromEnding)
{
    const SkivelPack pack = MakePack(Layout());
    auto first = Tool(pack);
    std::vector<JobStatus> second;
    Skivel replacement(Id, flash, pack, [&](JobStatus status) { second.push_back(status); }, 0, nullptr);
    first->Write();
    // The header erase reports and queues the sector jobs; the second update reads behind them.
    flash.RunNext();
    replacement.Update();
    flash.RunAll();
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, finished);
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, second);
    ExpectWritten(pack, 2);
}
