// Every kind of tile: name, tool tip, icon and status at construction and after each click,
// with what the click changed (options, devices, services, the exit code).
#include "Sources/ApplicationOptions.h"
#include "Sources/ViewModels/ApplicationOptionsViewModel.h"
#include "Sources/ViewModels/AudioToolViewModel.h"
#include "Sources/ViewModels/BeepToolViewModel.h"
#include "Sources/ViewModels/ExternalToolViewModel.h"
#include "Sources/ViewModels/FramerateToolViewModel.h"
#include "Sources/ViewModels/Hdmi2ToolViewModel.h"
#include "Sources/ViewModels/HdmiToolViewModel.h"
#include "Sources/ViewModels/TelnetViewModel.h"
#include "Sources/ViewModels/TestDriverToolViewModel.h"
#include "Sources/ViewModels/TftBackLightRampUpViewModel.h"
#include "Sources/ViewModels/TftBackLightViewModel.h"
#include "Sources/ViewModels/TraceTessolanCommandsToolViewModel.h"
#include "Sources/ViewModels/VNCServerViewModel.h"
#include "Sources/ViewModels/WebServerToolViewModel.h"

#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVariant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using Oru::Maintenance::Presentation::ApplicationOptionsViewModel;
using Oru::Testing::FakeProcess;
using Oru::Testing::ReadFile;
using Oru::Testing::RecordingProcessFactory;
using Oru::Testing::TemporaryFolder;
using ::testing::Contains;

namespace {

// What the event loop returns when no tile ended it.
constexpr int NotEnded = -1000;

// Runs the click inside the application's event loop and returns the loop's exit code. A
// click that ends the loop does so before the loop takes the event posted after it.
int ClickInEventLoop(IToolViewModel& entry)
{
    // Its events go with it, so that none is left for a later loop.
    QObject context;
    // Posted rather than called directly because QCoreApplication::exit() has no effect before
    // exec() has started the loop. A tile whose click exits with 61 would otherwise leave the loop
    // running with nothing to end it.
    QTimer::singleShot(0, &context, [&entry, &context] {
        entry.execute();
        // Queued only once the click has returned, so an exit requested by the click comes first.
        // A click that requests none lets this event run, and exec() returns -1000.
        QTimer::singleShot(0, &context, [] { QCoreApplication::exit(NotEnded); });
    });
    return QCoreApplication::exec();
}

// Options on the TFT or the HDMI output, panel device files in a temporary folder, and
// services that start and stop as their scripts are run.
class ToolEntriesTest : public ::testing::Test
{
public:
    // Call it once per test and before building a tile that needs the view model or the options.
    // The view model is built on *options, so the options come first; a second call would destroy
    // the options while the earlier view model still stands on them. The variable is overwritten
    // each time, so a value left by an earlier test in the same process does not count.
    void Use(bool hdmi, double scale)
    {
        ::setenv("QT_QPA_EGLFS_FB", hdmi ? "/dev/fb2" : "/dev/fb0", 1);
        options.emplace(processes, nullptr);
        options->SetScale(scale);
        viewModel = std::make_unique<ApplicationOptionsViewModel>(*options, nullptr);
    }

    // Ends in a slash because the tiles take their device folder as plain text; File() takes names
    // relative to the same folder, such as "gpio42/value".
    std::string Folder() const { return folder.Path().string() + "/"; }
    std::string File(const std::string& name) const { return ReadFile(folder.Path() / name); }

    // "program argument ..." of every child run, in order.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> commands;
        // Goes through the processes in order of creation and through the runs of each in turn.
        // The list grows over the whole test, so a later check still sees the commands of earlier
        // clicks. Program and arguments are joined by one space: the telnet script with {"start"}
        // gives "/etc/init.d/manualS50telnet start", and a program without arguments keeps a
        // trailing space.
        for (const auto& creation : processes.created) {
            for (const auto& executed : creation.process->executed)
                commands.push_back((executed.program + " " + executed.arguments.join(" ")).toStdString());
        }
        return commands;
    }

    // Members are destroyed in reverse order, so the view model goes before the options it was
    // built on, and the options before the process factory they were given. Keep that order when
    // adding members.
    RecordingProcessFactory processes;
    TemporaryFolder folder{"oru-tools"};
    std::optional<ApplicationOptions> options;
    std::unique_ptr<ApplicationOptionsViewModel> viewModel;
    // Process names that the fake pidof reports as running. It starts empty, which is why the
    // Telnet and VNC tiles are expected to begin as "OFF".
    std::set<std::string> running;

protected:
    void SetUp() override
    {
        // The folder has to exist beforehand, since opening gpio42/value for writing creates the
        // file but not its directory.
        std::filesystem::create_directories(folder.Path() / "gpio42");
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before a tile can read it.
        std::ofstream(folder.Path() / "max_brightness") << "255";
        // The handler is shared through the fixture: what one process starts, a later pidof from
        // another process finds in running.
        processes.prepare = [this](FakeProcess& process) {
            process.onExecute = [this](const QString& program, const QStringList& arguments) {
                // Exit codes as pidof gives them: 0 when the process is found, 1 when it is not.
                // value(0) yields an empty string for an empty argument list instead of failing.
                if (program == "pidof")
                    return running.count(arguments.value(0).toStdString()) != 0 ? 0 : 1;
                // Maps each script to the process name that pidof is asked for, as the two differ.
                // "manualS50telnet start" inserts "telnetd", after which "pidof telnetd" returns
                // 0.
                static const std::map<QString, std::string> services{
                    {"/etc/init.d/manualS50telnet", "telnetd"},
                    {"/etc/init.d/manualS50vnc-server", "framebuffer-vncserver"}};
                const auto service = services.find(program);
                // 127 is the shell's code for a command that was not found, so a script missing
                // from the table counts as a failed run.
                if (service == services.end())
                    return 127;
                // Only the single argument "start" starts the service; any other argument list,
                // "stop" included, removes it. Starting twice or stopping a stopped service
                // changes nothing, as running is a set.
                if (arguments == QStringList{"start"})
                    running.insert(service->second);
                else
                    running.erase(service->second);
                return 0;
            };
        };
    }
};

// What one click must lead to. The table fills it by position, so the order of the fields matters.
struct Click
{
    int icon;
    QString status;
    // The loop's exit code when the click ends the menu.
    std::optional<int> exitCode;
    // May be empty, as for the external tile, whose whole effect is the exit code; the test then
    // skips it.
    std::function<void(ToolEntriesTest&)> check;
};

// One tile with its expected start and the clicks made on it in turn. Filled by position, like
// Click.
struct EntryCase
{
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    bool hdmi;
    // Set on the options before the tile is built, so it decides the zoom tile's start: 1.5 shows
    // "ON", 1.0 shows "OFF".
    double scale;
    // A function and not a finished tile, because the fixture with its folder, options and
    // processes does not exist yet when the table is built.
    std::function<std::unique_ptr<ToolViewModel>(ToolEntriesTest&)> make;
    QString display;
    QString toolTip;
    int icon;
    QString status;
    std::vector<Click> clicks;
};

// Adds the table to the fixture by a second base, so that the plain tests at the end can use
// ToolEntriesTest without a parameter.
class ToolEntriesTableTest : public ToolEntriesTest, public ::testing::WithParamInterface<EntryCase>
{
};

// The tile before and after each click.
TEST_P(ToolEntriesTableTest, ShowsItsStateAndActs)
{
    Use(GetParam().hdmi, GetParam().scale);
    // A local, so the tile is destroyed before the fixture members it was given.
    const auto entry = GetParam().make(*this);

    // Name and tool tip are read by property name, the way QML reads them; icon and status go
    // through the getters.
    EXPECT_EQ(entry->property("display").toString(), GetParam().display);
    EXPECT_EQ(entry->property("toolTip").toString(), GetParam().toolTip);
    EXPECT_EQ(entry->GetIcon(), GetParam().icon);
    EXPECT_EQ(entry->GetStatus(), GetParam().status);
    EXPECT_TRUE(entry->IsEnabled());
    EXPECT_TRUE(entry->GetCategory().isEmpty());
    EXPECT_TRUE(entry->GetStatusTip().isEmpty());

    int number = 0;
    // The clicks act on one and the same tile, so each expectation builds on the state the
    // previous click left.
    for (const Click& click : GetParam().clicks) {
        SCOPED_TRACE("click " + std::to_string(++number));
        // An exit code sends the click through the event loop, and NotEnded there states that the
        // menu keeps running. Without one the click is called directly, and a request to exit
        // would go unnoticed.
        if (click.exitCode)
            EXPECT_EQ(ClickInEventLoop(*entry), *click.exitCode);
        else
            entry->execute();
        EXPECT_EQ(entry->GetIcon(), click.icon);
        EXPECT_EQ(entry->GetStatus(), click.status);
        if (click.check)
            click.check(*this);
    }
}

constexpr int ToggleOn = Oru::Icons::Qt::FontAwesome::ToggleOn;
constexpr int ToggleOff = Oru::Icons::Qt::FontAwesome::ToggleOff;
constexpr int Television = Oru::Icons::Qt::FontAwesome::Television;

std::function<void(ToolEntriesTest&)> Scale(double scale)
{
    // Compared exactly, so the options must hand back the very value that was set, 2.22 for
    // instance, without rounding.
    return [scale](ToolEntriesTest& test) { EXPECT_EQ(test.options->GetScale(), scale); };
}

std::function<void(ToolEntriesTest&)> FileHolds(std::string name, std::string text)
{
    // Name and text are captured by value because the check runs long after this function has
    // returned.
    return [name, text](ToolEntriesTest& test) { EXPECT_EQ(test.File(name), text); };
}

std::vector<Click> BacklightSteps()
{
    std::vector<Click> clicks;
    // The tile starts at 8, so the first click gives 9; after 15 the step wraps to 0 and counts
    // on. The file gets the step itself, not a value scaled to the 255 in max_brightness.
    for (const int step : {9, 10, 11, 12, 13, 14, 15, 0, 1})
        clicks.push_back({Television, QString::number(step), std::nullopt, FileHolds("brightness", std::to_string(step))});
    return clicks;
}

template <typename T>
std::function<std::unique_ptr<ToolViewModel>(ToolEntriesTest&)> OptionEntry()
{
    // For tiles built from the view model alone. It is dereferenced only when the builder is
    // called, so Use() must have run by then.
    return [](ToolEntriesTest& test) { return std::make_unique<T>(*test.viewModel, true, nullptr); };
}

// The output switch ends the menu: TFT to HDMI exits with 61 and sets the scale to 2.22, the way
// back exits with 60 and sets 1.0. The zoom tile stays in the menu and does not remember its old
// scale: 1.5 becomes 1.0, then 2.22. The beeper line is inverted: "ON" writes 0 to gpio42/value,
// "OFF" writes 1.
INSTANTIATE_TEST_SUITE_P(
    Entries, ToolEntriesTableTest,
    ::testing::Values(
        EntryCase{"TestDriver", false, 1.0, OptionEntry<TestDriverToolViewModel>(), "Test Driver",
                  "Toggle automatic testing to simulate keys press.", ToggleOff, "OFF",
                  {{ToggleOn, "ON", std::nullopt, [](ToolEntriesTest& t) { EXPECT_TRUE(t.options->IsTestDriver()); }},
                   {ToggleOff, "OFF", std::nullopt,
                    [](ToolEntriesTest& t) { EXPECT_FALSE(t.options->IsTestDriver()); }}}},
        EntryCase{"WebServer", false, 1.0, OptionEntry<WebServerToolViewModel>(), "Web Server", "Toggle web server.",
                  ToggleOff, "OFF",
                  {{ToggleOn, "ON", std::nullopt, [](ToolEntriesTest& t) { EXPECT_TRUE(t.options->IsWebServer()); }}}},
        EntryCase{"TraceTessolan", false, 1.0, OptionEntry<TraceTessolanCommandsToolViewModel>(), "Trace Tessolan",
                  "Toggle trace tessolan usb protocol.", ToggleOff, "OFF",
                  {{ToggleOn, "ON", std::nullopt,
                    [](ToolEntriesTest& t) { EXPECT_TRUE(t.options->IsTraceTessolan()); }}}},
        EntryCase{"FrameRate", false, 1.0, OptionEntry<FramerateToolViewModel>(), "Frame rate",
                  "Toggle display frame rate.", ToggleOff, "OFF",
                  {{ToggleOn, "ON", std::nullopt,
                    [](ToolEntriesTest& t) { EXPECT_TRUE(t.options->IsFrameRateVisible()); }}}},
        EntryCase{"TftToHdmi", false, 1.0, OptionEntry<HdmiToolViewModel>(), "TFT/HDMI",
                  "Toggle display on HDMI or TFT screen.", ToggleOff, "TFT", {{ToggleOn, "HDMI", 61, Scale(2.22)}}},
        EntryCase{"HdmiToTft", true, 1.5, OptionEntry<HdmiToolViewModel>(), "TFT/HDMI",
                  "Toggle display on HDMI or TFT screen.", ToggleOn, "HDMI", {{ToggleOff, "TFT", 60, Scale(1.0)}}},
        EntryCase{"HdmiZoom", true, 1.5, OptionEntry<Hdmi2ToolViewModel>(), "HDMI zoom", "Toggle zoom on HDMI display.",
                  ToggleOn, "ON",
                  {{ToggleOff, "OFF", NotEnded, Scale(1.0)}, {ToggleOn, "ON", std::nullopt, Scale(2.22)}}},
        EntryCase{"HdmiZoomOff", true, 1.0, OptionEntry<Hdmi2ToolViewModel>(), "HDMI zoom",
                  "Toggle zoom on HDMI display.", ToggleOff, "OFF", {{ToggleOn, "ON", std::nullopt, Scale(2.22)}}},
        EntryCase{"Beep", false, 1.0,
                  [](ToolEntriesTest& t) { return std::make_unique<BeepToolViewModel>(true, nullptr, t.Folder()); },
                  "Beep", "Toggle beep.", Oru::Icons::Qt::FontAwesome::BellO, "",
                  {{Oru::Icons::Qt::FontAwesome::BellSlashO, "ON", std::nullopt, FileHolds("gpio42/value", "0")},
                   {Oru::Icons::Qt::FontAwesome::BellO, "OFF", std::nullopt, FileHolds("gpio42/value", "1")}}},
        EntryCase{"TftBackLight", false, 1.0,
                  [](ToolEntriesTest& t) { return std::make_unique<TftBackLightViewModel>(true, nullptr, t.Folder()); },
                  "Tft back light", "Tft back light", Television, "8", BacklightSteps()},
        EntryCase{"TftBackLightRampUp", false, 1.0,
                  [](ToolEntriesTest& t) {
                      // With a duration of 0 ms the file already holds 8 when the loop ends.
                      return std::make_unique<TftBackLightRampUpViewModel>(true, nullptr, t.Folder(), nullptr,
                                                                           std::chrono::milliseconds(0));
                  },
                  "Tft back light ramp-up", "Tft back light ramp-up", Television, "",
                  {{Television, "", NotEnded, FileHolds("brightness", "8")}}},
        EntryCase{"Audio", false, 1.0,
                  [](ToolEntriesTest&) { return std::make_unique<AudioToolViewModel>(nullptr, true, nullptr); },
                  "Audio", "Audio", Oru::Icons::Qt::FontAwesome::FileAudioO, "",
                  {{Oru::Icons::Qt::FontAwesome::FileAudioO, "", NotEnded,
                    [](ToolEntriesTest& t) { EXPECT_TRUE(t.Commands().empty()); }}}},
        EntryCase{"External", false, 1.0,
                  [](ToolEntriesTest&) {
                      // The empty tool tip reads as the name, hence "Restart" twice in the
                      // expectations; the 3 is the exit code the click passes to the loop.
                      return std::make_unique<ExternalToolViewModel>("Restart", "",
                                                                     Oru::Icons::Qt::FontAwesome::RotateRight, 3);
                  },
                  "Restart", "Restart", Oru::Icons::Qt::FontAwesome::RotateRight, "",
                  {{Oru::Icons::Qt::FontAwesome::RotateRight, "", 3, nullptr}}},
        EntryCase{"Telnet", false, 1.0,
                  [](ToolEntriesTest& t) { return std::make_unique<TelnetViewModel>(t.processes, true, nullptr); },
                  "Telnet", "Start/Stop Telnet", ToggleOff, "OFF",
                  {{ToggleOn, "ON", std::nullopt,
                    [](ToolEntriesTest& t) {
                        // Contains and not an exact list, since other commands, such as the pidof
                        // queries, may stand beside it.
                        EXPECT_THAT(t.Commands(), Contains("/etc/init.d/manualS50telnet start"));
                    }},
                   {ToggleOff, "OFF", std::nullopt,
                    [](ToolEntriesTest& t) {
                        // The start command of the first click is still in the list, so only
                        // "stop" shows what the second one did.
                        EXPECT_THAT(t.Commands(), Contains("/etc/init.d/manualS50telnet stop"));
                    }}}},
        EntryCase{"VncServer", false, 1.0,
                  [](ToolEntriesTest& t) { return std::make_unique<VNCServerViewModel>(t.processes, true, nullptr); },
                  "VNC server", "Start/Stop VNC server", ToggleOff, "OFF",
                  {{ToggleOn, "ON", std::nullopt, [](ToolEntriesTest& t) {
                        EXPECT_THAT(t.Commands(), Contains("/etc/init.d/manualS50vnc-server start"));
                        // The status rests on this query: after the start script the fake pidof
                        // finds the server and returns 0.
                        EXPECT_THAT(t.Commands(), Contains("pidof framebuffer-vncserver"));
                    }}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Leaving the step at 0 brings the backlight back to 8 when the tile goes.
TEST_F(ToolEntriesTest, BacklightTileRestoresADarkScreen)
{
    // Needs no Use(), as this tile takes nothing but the folder.
    auto entry = std::make_unique<TftBackLightViewModel>(true, nullptr, Folder());
    // From 8, seven clicks lead to 15 and the eighth wraps to 0.
    for (int click = 0; click < 8; ++click)
        entry->execute();
    EXPECT_EQ(entry->GetStatus(), "0");
    // Destroys the tile now, so that the file is read after its destructor has written.
    entry.reset();
    EXPECT_EQ(File("brightness"), "8");
}

// The beeper tile silences a sounding beeper when it goes.
TEST_F(ToolEntriesTest, BeepTileSilencesWhenDestroyed)
{
    auto entry = std::make_unique<BeepToolViewModel>(true, nullptr, Folder());
    // This click writes 0, as the table's Beep case shows, so the 1 read below can only come from
    // the destructor.
    entry->execute();
    entry.reset();
    EXPECT_EQ(File("gpio42/value"), "1");
}

} // namespace
