// The discovery sample in-process over the scripted USB bus with a recording logger: its module and feature lines, its options, the stop on a key and the departures it reports.
#include "Discover/Discover.h"

#include "Common/ApplicationProbe.h"
#include "Common/RecordingBackEnd.h"

#include "Oru/DevireController/Features/KeysFeature.h"

#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Sample::DiscoverApplication;
using Oru::Testing::Arguments;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;
using Oru::Testing::RecordingLogger;
using Level = oru::logging::ILogger::Level;

namespace {

using DiscoverProbe = Oru::Testing::Probe<DiscoverApplication>;

class DiscoverApplicationTest : public testing::Test
{
protected:
    void TearDown() override
    {
        application.reset();
        EXPECT_EQ(0, library->OpenHandles());
    }

    // A type A module (icon buttons) and a type E module (plain buttons).
    void AddModules()
    {
        simulators.push_back(std::make_shared<NotifyingModule>(PanelRecord(ModuleType::A_10Buttons, 14), 15));
        devices.push_back(library->AddDevice(FakeUsbLibrary::Module("a", "0x0000 TLI"), simulators.back()));
        simulators.push_back(std::make_shared<NotifyingModule>(PanelRecord(ModuleType::E_10Buttons, 2), 10));
        devices.push_back(library->AddDevice(FakeUsbLibrary::Module("e", "0x0005 BRI"), simulators.back()));
    }

    void Make(const std::vector<std::string>& words)
    {
        arguments = std::make_unique<Arguments>(words);
        testing::internal::CaptureStdout();
        application = std::make_unique<DiscoverProbe>(arguments->Count(), arguments->Vector());
        testing::internal::GetCapturedStdout();
        application->library = library;
    }

    // Set-up without Run: the modules present are announced on this thread.
    void Initialize(const std::vector<std::string>& words)
    {
        Make(words);
        testing::internal::CaptureStdout();
        const int initialized = application->Initialize();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(0, initialized);
    }

    // The Info lines, without the framework's line of the logging level.
    std::vector<std::string> Reported() const
    {
        std::vector<std::string> lines = logger.MessagesAt(Level::Info);
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& line) { return line.rfind("Log level", 0) == 0; }),
                    lines.end());
        return lines;
    }

    // The Info line of LogModule for the accepted module `index`.
    std::string ModuleLine(std::size_t index, const char* rest) const
    {
        const std::shared_ptr<Module> module = application->AcceptedModules().at(index);
        std::ostringstream line;
        line << module->GetHandle() << ' ' << module->GetShortName() << ' ' << rest;
        return line.str();
    }

    // Run on a thread of its own; true when it returned within twenty seconds.
    // Otherwise Escape ends it.
    bool RunUntilItEnds(Oru::Testing::StandardInputPipe& input, const std::function<void()>& meanwhile = {})
    {
        std::atomic<bool> done{false};
        std::thread main([&] {
            result = application->Run();
            done.store(true);
        });
        if (meanwhile)
            meanwhile();
        const bool ended = Oru::Testing::WaitUntil([&] { return done.load(); });
        if (!ended)
            input.Write("\033");
        main.join();
        return ended;
    }

    RecordingLogger& logger = Oru::Testing::InstallLogger();
    std::unique_ptr<Arguments> arguments;
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::vector<std::shared_ptr<NotifyingModule>> simulators;
    std::vector<libusb_device*> devices;
    int result = -2;
    std::unique_ptr<DiscoverProbe> application;
};

} // namespace


namespace {

struct OptionCase
{
    const char* name;
    std::vector<std::string> words;
    bool features;
};

std::ostream& operator<<(std::ostream& os, const OptionCase& c)
{
    return os << c.name;
}

class DiscoverOptionsTest : public DiscoverApplicationTest, public testing::WithParamInterface<OptionCase>
{
};

} // namespace

// One line per module in order, each followed by its feature lines unless
// brief; an icon-buttons feature gives no plain buttons line.
TEST_P(DiscoverOptionsTest, ModuleLinesWithTheirFeatureLinesUnlessBrief)
{
    AddModules();
    Initialize(GetParam().words);
    ASSERT_EQ(2u, application->AcceptedModules().size());
    std::vector<std::string> expected = {ModuleLine(0, "A 10Buttons TopLeft")};
    if (GetParam().features)
        expected.insert(expected.end(), {"  15 keys", "  15 leds", "  oled with 20 icons", "  10 buttons with icons (15 total)"});
    expected.push_back(ModuleLine(1, "E 10Buttons BottomRight"));
    if (GetParam().features)
        expected.insert(expected.end(), {"  10 keys", "  10 leds", "  10 buttons"});
    EXPECT_EQ(expected, Reported());
}

INSTANTIATE_TEST_SUITE_P(
    Words, DiscoverOptionsTest,
    testing::Values(OptionCase{"None", {}, true}, OptionCase{"Brief", {"brief"}, false},
                    OptionCase{"SummaryInCapitals", {"SUMMARY"}, false}, OptionCase{"DashBrief", {"-Brief"}, false},
                    OptionCase{"SlashSummary", {"/summary"}, false},
                    OptionCase{"TwoDashesAreNotRemoved", {"--brief"}, true},
                    OptionCase{"OtherWordsAreIgnored", {"briefly", "x"}, true}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// Without monitoring (also with a "--monitoring" it does not recognise) Run ends by itself after start.
TEST_F(DiscoverApplicationTest, RunEndsAfterStartWithoutMonitoring)
{
    for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"--monitoring"}}) {
        SCOPED_TRACE(words.empty() ? "no words" : words[0]);
        Oru::Testing::StandardInputPipe input;
        AddModules();
        Make(words);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(RunUntilItEnds(input)) << "the program did not end after start";
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(0, result);
        application.reset();
        library = std::make_shared<FakeUsbLibrary>();
        simulators.clear();
        devices.clear();
    }
}

// Monitoring: a module that leaves is reported; a key on a module with keys
// ends Run; the module that goes as the program stops is not reported.
TEST_F(DiscoverApplicationTest, MonitoringReportsDeparturesAndEndsOnAKey)
{
    Oru::Testing::StandardInputPipe input;
    AddModules();
    Make({"-Monitoring"});
    std::string gone;
    bool reported = false;
    testing::internal::CaptureStdout();
    const bool ended = RunUntilItEnds(input, [&] {
        const bool started = Oru::Testing::WaitUntil([&] {
            const auto modules = application->AcceptedModules();
            return modules.size() == 2 && modules[1]->GetRunState() == Module::Started && simulators[0]->Notifying();
        });
        if (!started)
            return;
        std::ostringstream line;
        const std::shared_ptr<Module> e = application->AcceptedModules()[1];
        line << e->GetHandle() << ' ' << e->GetShortName() << " disconnected.";
        gone = line.str();
        library->Unplug(devices[1]);
        reported = Oru::Testing::WaitUntil([&] {
            const auto lines = Reported();
            return std::find(lines.begin(), lines.end(), gone) != lines.end();
        });
        simulators[0]->SetKey(4, NotifyingModule::JustPressed);
    });
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(gone.empty()) << "the modules were not started";
    EXPECT_TRUE(reported) << "the departure was not reported";
    EXPECT_TRUE(ended) << "the key did not end the program";
    EXPECT_EQ(0, result);
    for (const std::string& line : Reported()) {
        if (line.find(" disconnected.") != std::string::npos) {
            EXPECT_EQ(gone, line) << "a module that goes while the program stops is not reported";
        }
    }
}
