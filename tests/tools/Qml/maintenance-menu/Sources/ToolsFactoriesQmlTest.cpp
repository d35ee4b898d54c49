// The menu's catalogue: which pages exist with or without the USB keys and on which output,
// every tile's name, tool tip, icon, status and exit code, and the tiles that end the menu or
// reboot the panel.
#include "Sources/ApplicationOptions.h"
#include "Sources/ToolsFactories.h"
#include "Sources/ViewModels/ApplicationOptionsViewModel.h"
#include "Sources/ViewModels/ExternalToolViewModel.h"
#include "Sources/ViewModels/ToolsCategoryViewModel.h"

#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using Oru::Testing::RecordingProcessFactory;
using Oru::Testing::TemporaryFolder;
using ::testing::ElementsAre;

namespace {

// One tile as the catalogue builds it; exit code 0 for tiles that end nothing.
struct Row
{
    // Read through GetName() and not through a model role, unlike the tool tip, the icon and the
    // status.
    std::string name;
    std::string toolTip;
    // A code point compared as a plain number. 0 is what tiles without an icon report, such as
    // "Packshots".
    int icon;
    std::string status;
    int exitCode;
};

// gtest prints a Row through this when a comparison fails, and finds it only because it stands in
// Row's own namespace. The icon comes out in decimal: 0xF26C reads as 62060 in a failure message.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << '"' << row.name << "\" \"" << row.toolTip << "\" " << row.icon << " \"" << row.status << "\" "
               << row.exitCode;
}

// The vector comparisons of whole pages rest on this operator. A field added to Row has to be
// added here too, or pages that differ only in that field would compare as equal.
bool operator==(const Row& a, const Row& b)
{
    return a.name == b.name && a.toolTip == b.toolTip && a.icon == b.icon && a.status == b.status &&
           a.exitCode == b.exitCode;
}

// An exit-code tile: its tool tip reads as its name, it has no status.
Row External(const char* name, int icon, int exitCode)
{
    return {name, name, icon, "", exitCode};
}

// The tiles that several pages share are spelled once. These constants have to stay above the page
// lists, which copy them: objects of one source file are initialised in the order of their
// definition, so a list placed higher would copy empty rows.
const Row BackLight{"Tft back light", "Tft back light", 0xF26C, "8", 0};
const Row RampUp{"Tft back light ramp-up", "Tft back light ramp-up", 0xF26C, "", 0};
const Row Beep{"Beep", "Toggle beep.", 0xF0A2, "", 0};
// This row and the next are the same tile in its two states. Only the icon and the status differ,
// and Build's hdmi argument decides which one is expected.
const Row TftOutput{"TFT/HDMI", "Toggle display on HDMI or TFT screen.", 0xF204, "TFT", 0};
const Row HdmiOutput{"TFT/HDMI", "Toggle display on HDMI or TFT screen.", 0xF205, "HDMI", 0};
const Row Zoom{"HDMI zoom", "Toggle zoom on HDMI display.", 0xF204, "OFF", 0};

// Reads a page back through its model interface, row by row, so a comparison with an expected list
// covers the order and the number of tiles as well as their values.
std::vector<Row> Rows(const ToolsViewModel& page)
{
    std::vector<Row> rows;
    for (int row = 0; row < page.rowCount(); ++row) {
        auto* tile = page.data(page.index(row), Qt::UserRole).value<IToolViewModel*>();
        // The cast gives null for a tile of another type, and such a tile is listed with exit code
        // 0. An exit-code tile replaced by a toggle therefore shows up as a difference in the row.
        auto* external = dynamic_cast<ExternalToolViewModel*>(tile);
        rows.push_back({tile->GetName().toStdString(), page.data(page.index(row), Qt::ToolTipRole).toString().toStdString(),
                        page.data(page.index(row), Qt::UserRole + 2).toInt(),
                        page.data(page.index(row), Qt::UserRole + 4).toString().toStdString(),
                        external != nullptr ? external->GetExitCode() : 0});
        // Both checks are non-fatal, so the whole page is still collected and compared. The row
        // just added is printed to tell which tile failed.
        EXPECT_TRUE(tile->IsEnabled()) << rows.back();
        // A tile is a QObject child of its page, so it is deleted with that page. This also rules
        // out one tile object being shared by two pages.
        EXPECT_EQ(tile->parent(), &page) << rows.back();
    }
    return rows;
}

// The titles come in model order, so comparing them checks the order of the pages too.
std::vector<std::string> Titles(const ToolsCategoryViewModel& tools)
{
    std::vector<std::string> titles;
    for (int row = 0; row < tools.rowCount(); ++row)
        titles.push_back(tools.data(tools.index(row), Qt::DisplayRole).toString().toStdString());
    return titles;
}

// The catalogue over the options of one output, with the USB keys' folders in a temporary folder.
class ToolsFactoriesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The variable belongs to the whole process, so a value set by Build would otherwise reach
        // the tests that run next.
        if (_previousOutput)
            qputenv("QT_QPA_EGLFS_FB", _previousOutput->c_str());
        else
            qunsetenv("QT_QPA_EGLFS_FB");
    }

    // Builds the pages on the TFT or on the HDMI output; the services read as stopped.
    ToolsCategoryViewModel& Build(bool hdmi, bool productionKey, bool designKey)
    {
        // Keeps the value found first. A test may call Build several times, and a later call must
        // not replace the saved value with one that an earlier call has set.
        if (const char* output = std::getenv("QT_QPA_EGLFS_FB"); output != nullptr && !_previousOutput)
            _previousOutput = output;
        // The variable is what selects the output, so it is set before the options and the pages
        // are constructed.
        if (hdmi)
            qputenv("QT_QPA_EGLFS_FB", "/dev/fb2");
        else
            qunsetenv("QT_QPA_EGLFS_FB");
        // Set before anything can create a process. Each fake process returns 1 from its
        // execution, which for a service check means "not found", so "VNC server" and "Telnet" are
        // listed as OFF whatever runs on the test machine.
        processes.prepare = [](Oru::Testing::FakeProcess& process) {
            process.onExecute = [](const QString&, const QStringList&) { return 1; };
        };
        _options = std::make_unique<ApplicationOptions>(processes, nullptr);
        _viewModel = std::make_unique<Oru::Maintenance::Presentation::ApplicationOptionsViewModel>(*_options, nullptr);
        // The folders have to exist before AddMenuPages runs. A false flag only skips the creation
        // and removes nothing, so a folder left by an earlier Build still counts as a key.
        if (productionKey)
            std::filesystem::create_directories(folder.Path() / "ORU_PROD");
        if (designKey)
            std::filesystem::create_directories(folder.Path() / "DESIGN");
        _tools = std::make_unique<ToolsCategoryViewModel>(QStringLiteral("Tools"), nullptr);
        // Both paths are passed in each case. Whether the folder exists is the only thing that
        // differs between a menu with a key and one without.
        AddMenuPages(*_tools, *_viewModel, nullptr, nullptr, "U123456", processes,
                     QString::fromStdString((folder.Path() / "ORU_PROD").string() + "/"),
                     QString::fromStdString((folder.Path() / "DESIGN").string() + "/"));
        return *_tools;
    }

    // Finds a page of the latest Build by its title. Build has to come first, because _tools is
    // null until then. The reference is valid only until the next Build, which replaces the pages.
    const ToolsViewModel& Page(const char* title) const
    {
        ToolsViewModel* page = _tools->Find(QString::fromLatin1(title));
        EXPECT_NE(page, nullptr) << title;
        return *page;
    }

    // Declared before the private members, so it is destroyed after the options and the pages that
    // were given a reference to it.
    RecordingProcessFactory processes;
    TemporaryFolder folder{"oru-menu-keys"};

private:
    std::optional<std::string> _previousOutput;
    // The order of these three matters: members are destroyed from the last to the first, so the
    // pages go before the view model they were built with, and the view model goes before the
    // options it refers to.
    std::unique_ptr<ApplicationOptions> _options;
    std::unique_ptr<Oru::Maintenance::Presentation::ApplicationOptionsViewModel> _viewModel;
    std::unique_ptr<ToolsCategoryViewModel> _tools;
};

// Listed in display order, for the TFT output. Names and exit codes are compared position by
// position, so a tile that only moves also fails the test.
const std::vector<Row> ValidationRows{
    External("Touchscreen", 0xF0A6, 13),
    External("Tft screen", 0xF26C, 12),
    BackLight,
    RampUp,
    TftOutput,
    Beep,
    External("Audio", 0xF1C7, 14),
    External("Keyboard", 0xF11C, 11),
    External("USB", 0xF287, 67),
    External("IP Address", 0xF0C2, 62),
    External("Set Date", 0xF017, 63),
    External("Set Date (NTP)", 0xF1EB, 66),
    External("Log test", 0xF0F6, 59),
    External("RS422", 0xF26B, 64),
    External("Reset modules", 0xF01E, 21),
    External("Discover", 0xF14E, 31),
    External("Old Discover", 0xF14E, 20),
    External("Oleds Flash", 0xF00A, 49),
    External("Erase Oled flash", 0xF1F8, 5),
    External("Update Oled flash", 0xF021, 6),
    External("Oleds Icons", 0xF00A, 38),
    External("Leds", 0xF0EB, 42),
    External("Blinking", 0xF0EB, 43),
    External("Oled & led stress", 0xF21E, 73),
    External("Jog", 0xF1EC, 45),
    External("Lever", 0xF1EC, 46),
    External("Lever hysteresis", 0xF1EC, 47),
    External("Interactive", 0xF1EC, 40),
};

// Other tests reach these tiles by position: 3 is "Restart", 4 is "Linux Reboot" and 6 is
// "Packshots". Adding or moving a row here means changing those indexes as well.
const std::vector<Row> MaintenanceRows{
    External("Update PmxUI", 0xF019, 8),
    External("Update Tools", 0xF019, 10),
    External("Flash Firmware", 0xF0E7, 4),
    External("Restart", 0xF01E, 3),
    {"Linux Reboot", "Linux Reboot", 0xF011, "", 0},
    {"VNC server", "Start/Stop VNC server", 0xF204, "OFF", 0},
    External("Packshots", 0, 89),
};

// Two tiles to a line, read from left to right: codes 52, 53, 54, 55, 56.
const std::vector<Row> LoggingRows{
    External("Clean logs", 0xF014, 52),      External("System version", 0xF0F6, 53),
    External("PMX-WYN version", 0xF0F6, 54), External("Log fatals", 0xF188, 55),
    External("Log errors", 0xF02D, 56),
};

// The toggles are OFF because Build makes fresh options each time; "Telnet" is OFF because its
// service check returns 1.
const std::vector<Row> DebuggingRows{
    External("Interactive (Debug)", 0xF188, 41),
    External("Tessolan", 0xF05A, 48),
    External("CPU load", 0xF233, 58),
    External("Touchscreen Reactivity", 0xF0A6, 65),
    External("TCP Client", 0xF0C2, 75),
    External("TCP Server", 0xF0C2, 76),
    {"Trace Tessolan", "Toggle trace tessolan usb protocol.", 0xF204, "OFF", 0},
    {"Test Driver", "Toggle automatic testing to simulate keys press.", 0xF204, "OFF", 0},
    {"Web Server", "Toggle web server.", 0xF204, "OFF", 0},
    {"Frame rate", "Toggle display frame rate.", 0xF204, "OFF", 0},
    {"Telnet", "Start/Stop Telnet", 0xF204, "OFF", 0},
};

const std::vector<Row> ProductionRows{External("Flash SN & MB Rev", 0xF0E7, 74)};

// Read line by line, from left to right. The nine exit-code tiles take positions 0 to 8, so the
// output tile is at 11, the position the HDMI test replaces.
const std::vector<Row> DesignRows{
    External("Theme demo", 0, 15),      External("Usb Html", 0, 81),        External("Usb Images", 0, 82),
    External("Tft Quality", 0, 83),     External("Dravel Settings", 0, 84), External("Dravel Main", 0, 85),
    External("Dravel Clips", 0, 86),    External("Dravel Playlist", 0, 87), External("Dravel Keywords", 0, 88),
    BackLight,                          RampUp,                             TftOutput,
};

// Without the USB keys: four pages, every tile of each as the catalogue lists it.
TEST_F(ToolsFactoriesTest, FourPagesWithoutTheUsbKeys)
{
    ToolsCategoryViewModel& tools = Build(false, false, false);
    EXPECT_THAT(Titles(tools), ElementsAre("Validation", "Maintenance", "Logging", "Debugging"));
    EXPECT_EQ(Rows(Page("Validation")), ValidationRows);
    EXPECT_EQ(Rows(Page("Maintenance")), MaintenanceRows);
    EXPECT_EQ(Rows(Page("Logging")), LoggingRows);
    EXPECT_EQ(Rows(Page("Debugging")), DebuggingRows);
    // The counts are written out apart from the lists, so a tile dropped from both the catalogue
    // and its list still fails here.
    EXPECT_EQ(Page("Validation").rowCount(), 28);
    EXPECT_EQ(Page("Debugging").rowCount(), 11);
}

// Each key's folder adds its page on its own; with both, six pages, Production first.
TEST_F(ToolsFactoriesTest, UsbKeysAddTheirPages)
{
    const struct
    {
        bool production;
        bool design;
        std::vector<std::string> titles;
    } cases[] = {
        {true, false, {"Production", "Validation", "Maintenance", "Logging", "Debugging"}},
        {false, true, {"Design", "Validation", "Maintenance", "Logging", "Debugging"}},
        {true, true, {"Production", "Design", "Validation", "Maintenance", "Logging", "Debugging"}},
    };
    for (const auto& entry : cases) {
        // Build never removes a folder. Without these two lines the second case would still find
        // ORU_PROD from the first and show "Production" too. Removing a folder that does not exist
        // is no error.
        std::filesystem::remove_all(folder.Path() / "ORU_PROD");
        std::filesystem::remove_all(folder.Path() / "DESIGN");
        ToolsCategoryViewModel& tools = Build(false, entry.production, entry.design);
        EXPECT_EQ(Titles(tools), entry.titles);
    }
    // The last case has both keys, so the pages it built are still there to be looked up after the
    // loop.
    EXPECT_EQ(Rows(Page("Production")), ProductionRows);
    EXPECT_EQ(Rows(Page("Design")), DesignRows);
}

// On HDMI both Design and Maintenance have their own zoom tile; the output tile shows HDMI.
TEST_F(ToolsFactoriesTest, HdmiAddsTheZoomTiles)
{
    Build(true, true, true);
    std::vector<Row> design = DesignRows;
    // Position 11 follows nine exit-code tiles, the back light and its ramp-up.
    design[11] = HdmiOutput;
    // On this page the zoom comes last, at position 12.
    design.push_back(Zoom);
    EXPECT_EQ(Rows(Page("Design")), design);
    std::vector<Row> maintenance = MaintenanceRows;
    // The zoom goes in after "Flash Firmware", at position 3, which moves "Restart" from 3 to 4
    // and each later tile down by one.
    maintenance.insert(maintenance.begin() + 3, Zoom);
    EXPECT_EQ(Rows(Page("Maintenance")), maintenance);
    EXPECT_EQ(Page("Maintenance").data(Page("Maintenance").index(3), Qt::DisplayRole).toString(),
              QStringLiteral("HDMI zoom"));
    // The two zoom tiles have equal rows, so only their addresses show that each page has its own
    // object.
    EXPECT_NE(Page("Design").data(Page("Design").index(12), Qt::UserRole).value<IToolViewModel*>(),
              Page("Maintenance").data(Page("Maintenance").index(3), Qt::UserRole).value<IToolViewModel*>());
}

// The two pages the menu does not show, built the same way.
TEST_F(ToolsFactoriesTest, PagesTheMenuDoesNotShow)
{
    // Build is not called here: these two factories take only a parent, with no options, process
    // factory or key folders.
    QObject parent;
    ToolsViewModel* devire = DevireValidationToolsFactory().Create(&parent);
    ASSERT_NE(devire, nullptr);
    EXPECT_EQ(devire->objectName(), QStringLiteral("Devire Validation"));
    // Written out in place because the same tiles look different here: "Touchscreen" has icon 0,
    // while the menu's own page gives it 0xF0A6.
    EXPECT_EQ(Rows(*devire), (std::vector<Row>{
                                 External("Tft screen", 0xF26C, 12),
                                 External("IP Address", 0xF0C2, 62),
                                 External("Touchscreen", 0, 13),
                                 External("Keyboard", 0xF11C, 11),
                                 External("Audio", 0xF1C7, 14),
                                 Beep,
                                 BackLight,
                                 RampUp,
                                 External("Log test", 0, 59),
                                 External("Set Date", 0, 63),
                                 External("Set Date (NTP)", 0, 66),
                                 External("RS422", 0, 64),
                                 External("USB", 0xF287, 67),
                                 External("Touchscreen Reactivity", 0, 65),
                             }));
    // Has the same title as the menu's "Validation" page but other contents: 14 tiles instead of
    // 28, with code 49 named "Flash" instead of "Oleds Flash".
    ToolsViewModel* validation = ValidationToolsFactory().Create(&parent);
    ASSERT_NE(validation, nullptr);
    EXPECT_EQ(validation->objectName(), QStringLiteral("Validation"));
    EXPECT_EQ(Rows(*validation), (std::vector<Row>{
                                     External("Keyboard", 0xF11C, 11),
                                     External("Tft screen", 0xF26C, 12),
                                     External("Touchscreen", 0, 13),
                                     External("Interactive", 0, 40),
                                     External("Leds", 0xF0EB, 42),
                                     External("Blinking", 0, 43),
                                     External("Tessolan", 0xF1ED, 48),
                                     External("Flash", 0xF0E7, 49),
                                     External("Oleds", 0, 38),
                                     External("Audio", 0xF1C7, 14),
                                     Beep,
                                     BackLight,
                                     RampUp,
                                     External("Log test", 0, 59),
                                 }));
}

// A tile that names the next program ends the event loop with its code.
TEST_F(ToolsFactoriesTest, ExitTilesEndTheLoopWithTheirCode)
{
    // The production key is needed for the third case. The TFT output keeps the rows of
    // "Maintenance" at their listed positions, since HDMI would insert the zoom at 3.
    Build(false, true, false);
    const struct
    {
        const char* page;
        int row;
        int code;
    } cases[] = {{"Maintenance", 3, 3}, {"Maintenance", 6, 89}, {"Production", 0, 74}};
    for (const auto& entry : cases) {
        const ToolsViewModel& page = Page(entry.page);
        auto* tile = page.data(page.index(entry.row), Qt::UserRole).value<IToolViewModel*>();
        // The click is queued so that it runs inside exec(). Executed directly it would call for
        // an exit before the loop has started, which Qt ignores.
        QTimer::singleShot(0, tile, [tile] { tile->execute(); });
        // Ends the loop after five seconds if the tile does not. No tile has the code -1000, so
        // this shows as a wrong code and not as a test that hangs.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(-1000); });
        EXPECT_EQ(QCoreApplication::exec(), entry.code) << tile->GetName().toStdString();
    }
}

// "Linux Reboot" hands "reboot" to the process factory, without a shell, and the menu stays.
TEST_F(ToolsFactoriesTest, RebootRunsTheRebootProgram)
{
    Build(false, false, false);
    const ToolsViewModel& page = Page("Maintenance");
    auto* tile = page.data(page.index(4), Qt::UserRole).value<IToolViewModel*>();
    // Checked before the click, so that a shifted list stops the test here and no other tile is
    // executed.
    ASSERT_EQ(tile->GetName(), QStringLiteral("Linux Reboot"));
    // Building the pages already ran the service checks through this factory. Clearing them leaves
    // only what the click creates.
    processes.created.clear();
    QTimer::singleShot(0, tile, [tile] { tile->execute(); });
    // Only this timer gives 7. A tile that ended the loop itself would make exec() return another
    // code.
    QTimer::singleShot(200, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 7) << "the menu goes on";
    // Fatal, because the next lines read the first element.
    ASSERT_EQ(processes.created.size(), 1u);
    const auto& run = *processes.created[0].process;
    ASSERT_EQ(run.executed.size(), 1u);
    EXPECT_EQ(run.executed[0].program, QStringLiteral("reboot"));
    EXPECT_TRUE(run.executed[0].arguments.isEmpty());
    // The fake program returned 1, and the tile still shows no status.
    EXPECT_EQ(tile->GetStatus(), QString());
}

} // namespace
