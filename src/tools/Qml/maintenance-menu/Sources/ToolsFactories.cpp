// The menu's catalogue: one factory per page, each filling its page with its tiles in order.
#include "Sources/ToolsFactories.h"

#include "Sources/ChildPrograms.h"
#include "Sources/ViewModels/BeepToolViewModel.h"
#include "Sources/ViewModels/ExternalToolViewModel.h"
#include "Sources/ViewModels/FramerateToolViewModel.h"
#include "Sources/ViewModels/Hdmi2ToolViewModel.h"
#include "Sources/ViewModels/HdmiToolViewModel.h"
#include "Sources/ViewModels/InternalToolViewModel.h"
#include "Sources/ViewModels/TelnetViewModel.h"
#include "Sources/ViewModels/TestDriverToolViewModel.h"
#include "Sources/ViewModels/TftBackLightRampUpViewModel.h"
#include "Sources/ViewModels/TftBackLightViewModel.h"
#include "Sources/ViewModels/ToolsCategoryViewModel.h"
#include "Sources/ViewModels/TraceTessolanCommandsToolViewModel.h"
#include "Sources/ViewModels/VNCServerViewModel.h"
#include "Sources/ViewModels/WebServerToolViewModel.h"

#include "Oru/Icons/Qt/FontAwesome.h"

#include <QDir>

#include <initializer_list>
#include <utility>

namespace {

using Icon = Oru::Icons::Qt::FontAwesome::Type;

// One exit-code tile: the name, its icon and the code that names the next program.
struct ExternalRow
{
    // UTF-8 text; AddExternal copies it into a QString, so it need only live for the call.
    const char* name;
    Icon icon;
    // The same code may stand on several pages, even under another name: 49 is "Oleds Flash" on
    // one and "Flash" on another. Linux keeps only the low eight bits of a process's exit status,
    // so a code has to stay below 256.
    int exitCode;
};

void AddExternal(ToolsViewModel& page, std::initializer_list<ExternalRow> rows)
{
    for (const ExternalRow& row : rows)
        page.Add(new ExternalToolViewModel(QString::fromUtf8(row.name), QString(), row.icon, row.exitCode));
}

// The two backlight tiles and the beeper, as three validation pages show them.
void AddBeepAndBackLight(ToolsViewModel& page)
{
    // The order of these calls is the order of the tiles, so a change here moves them on each page
    // that uses the helper.
    page.Add(new BeepToolViewModel(true, nullptr));
    page.Add(new TftBackLightViewModel(true, nullptr));
    page.Add(new TftBackLightRampUpViewModel(true, nullptr));
}

} // namespace

ProductionToolsFactory::ProductionToolsFactory(Oru::Wy::Core::ILogger* logger, QString folder)
    : _logger(logger), _folder(std::move(folder))
{
}

// Returns null instead of a page when the folder is missing, so a caller has to expect null. The
// folder is looked up at this call only: a key plugged in later shows no page until Create runs
// again.
ToolsViewModel* ProductionToolsFactory::Create(QObject* parent) const
{
    if (!HasProductionUsbKey(_folder))
        return nullptr;
    // The page gets the parent at construction, before Fill adds the tiles.
    auto* page = new ToolsViewModel(QStringLiteral("Production"), parent);
    Fill(*page);
    return page;
}

void ProductionToolsFactory::Fill(ToolsViewModel& page) const
{
    AddExternal(page, {{"Flash SN & MB Rev", Icon::Bolt, 74}});
}

bool ProductionToolsFactory::HasProductionUsbKey(const QString& folder)
{
    // True only for an existing directory; a plain file at that path does not count. What the
    // directory holds is not looked at.
    return QDir(folder).exists();
}

// Keeps a reference to the options and hands it on to the HDMI tiles, so the options must outlive
// the factory. The folder is moved into the factory.
DesignToolsFactory::DesignToolsFactory(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                                       Oru::Wy::Core::ILogger* logger, QString folder)
    : _options(options), _logger(logger), _folder(std::move(folder))
{
}

ToolsViewModel* DesignToolsFactory::Create(QObject* parent) const
{
    // The test comes before the allocation, so nothing has to be freed when the page is not
    // wanted.
    if (!HasDesignerUsbKey(_folder))
        return nullptr;
    auto* page = new ToolsViewModel(QStringLiteral("Design"), parent);
    Fill(*page);
    return page;
}

void DesignToolsFactory::Fill(ToolsViewModel& page) const
{
    // These rows come first on the page; the tiles with their own classes follow below.
    AddExternal(page, {{"Theme demo", Icon::None, 15},
                       {"Usb Html", Icon::None, 81},
                       {"Usb Images", Icon::None, 82},
                       {"Tft Quality", Icon::None, 83},
                       {"Dravel Settings", Icon::None, 84},
                       {"Dravel Main", Icon::None, 85},
                       {"Dravel Clips", Icon::None, 86},
                       {"Dravel Playlist", Icon::None, 87},
                       {"Dravel Keywords", Icon::None, 88}});
    // The beeper is not wanted on this page, so the two backlight tiles are added directly and not
    // through AddBeepAndBackLight.
    page.Add(new TftBackLightViewModel(true, nullptr));
    page.Add(new TftBackLightRampUpViewModel(true, nullptr));
    page.Add(new HdmiToolViewModel(_options, true, nullptr));
    // The output is asked once, while the page is filled. The first HDMI tile is there on either
    // output, this second one only when the menu already runs on HDMI.
    if (_options.IsHdmi())
        page.Add(new Hdmi2ToolViewModel(_options, true, nullptr));
}

bool DesignToolsFactory::HasDesignerUsbKey(const QString& folder)
{
    return QDir(folder).exists();
}

ModulesValidationToolsFactory::ModulesValidationToolsFactory(
    Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options, Oru::Wy::Core::ILogger* logger,
    QQmlContext* context)
    : _options(options), _logger(logger), _context(context)
{
}

// Needs no folder and so never returns null, unlike the production and design factories.
ToolsViewModel* ModulesValidationToolsFactory::Create(QObject* parent) const
{
    auto* page = new ToolsViewModel(QStringLiteral("Validation"), parent);
    Fill(*page);
    return page;
}

// Fills the longest of the pages in three stretches: two screen rows, four tiles with their own
// classes, then the remaining exit-code rows.
void ModulesValidationToolsFactory::Fill(ToolsViewModel& page) const
{
    AddExternal(page, {{"Touchscreen", Icon::HandOUp, 13}, {"Tft screen", Icon::Television, 12}});
    // AddBeepAndBackLight would give another order: here the backlight tiles come first, then
    // HDMI, and the beeper last.
    page.Add(new TftBackLightViewModel(true, nullptr));
    page.Add(new TftBackLightRampUpViewModel(true, nullptr));
    page.Add(new HdmiToolViewModel(_options, true, nullptr));
    page.Add(new BeepToolViewModel(true, nullptr));
    // A second call is needed because these rows follow the tiles above; merged into the first
    // list, they would move in front of them.
    AddExternal(page, {{"Audio", Icon::FileAudioO, 14},
                       {"Keyboard", Icon::KeyboardO, 11},
                       {"USB", Icon::Usb, 67},
                       {"IP Address", Icon::Cloud, 62},
                       {"Set Date", Icon::ClockO, 63},
                       {"Set Date (NTP)", Icon::Wifi, 66},
                       {"Log test", Icon::FileTextO, 59},
                       {"RS422", Icon::InternetExplorer, 64},
                       {"Reset modules", Icon::RotateRight, 21},
                       {"Discover", Icon::Compass, 31},
                       {"Old Discover", Icon::Compass, 20},
                       {"Oleds Flash", Icon::Th, 49},
                       {"Erase Oled flash", Icon::Trash, 5},
                       {"Update Oled flash", Icon::Refresh, 6},
                       {"Oleds Icons", Icon::Th, 38},
                       {"Leds", Icon::LightbulbO, 42},
                       {"Blinking", Icon::LightbulbO, 43},
                       {"Oled & led stress", Icon::Heartbeat, 73},
                       {"Jog", Icon::Calculator, 45},
                       {"Lever", Icon::Calculator, 46},
                       {"Lever hysteresis", Icon::Calculator, 47},
                       {"Interactive", Icon::Calculator, 40}});
}

MaintenanceToolsFactory::MaintenanceToolsFactory(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                                                 Oru::Wy::Core::ILogger* logger,
                                                 Oru::Wy::Qt::Core::IProcessFactory& processes)
    : _options(options), _logger(logger), _processes(processes)
{
}

// The title is fixed here, while the content depends on the output that Fill finds.
ToolsViewModel* MaintenanceToolsFactory::Create(QObject* parent) const
{
    auto* page = new ToolsViewModel(QStringLiteral("Maintenance"), parent);
    Fill(*page);
    return page;
}

void MaintenanceToolsFactory::Fill(ToolsViewModel& page) const
{
    // The update and flash rows stay ahead of the HDMI tile, which may be absent; without it
    // "Restart" follows "Flash Firmware" directly.
    AddExternal(page, {{"Update PmxUI", Icon::Download, 8},
                       {"Update Tools", Icon::Download, 10},
                       {"Flash Firmware", Icon::Bolt, 4}});
    if (_options.IsHdmi())
        page.Add(new Hdmi2ToolViewModel(_options, true, nullptr));
    // Restart is an exit-code tile, so it belongs in a row, whereas the reboot below runs a
    // program from within the menu.
    AddExternal(page, {{"Restart", Icon::RotateRight, 3}});
    // The menu stays until the system goes down; a failed reboot changes nothing.
    Oru::Wy::Qt::Core::IProcessFactory& processes = _processes;
    // The lambda captures the local reference, which binds it to the factory object behind
    // `_processes` and not to `this`. That matters because AddMenuPages destroys this tools
    // factory right after Create, long before the tile can be run. The process factory itself must
    // outlive the page.
    page.Add(new InternalToolViewModel(QStringLiteral("Linux Reboot"), QString(), Icon::PowerOff, [&processes] {
        // No time-out is passed, so the main thread waits until the reboot command returns. The
        // exit code is dropped.
        static_cast<void>(RunChildProgram(processes, QStringLiteral("reboot"), QStringList()));
    }));
    // Takes the process factory and not the options, so that object has to live as long as the
    // tile may use it.
    page.Add(new VNCServerViewModel(_processes, true, nullptr));
    AddExternal(page, {{"Packshots", Icon::None, 89}});
}

// Takes the serial number by value and moves it, so the caller's text need not outlive the
// factory.
LoggingToolsFactory::LoggingToolsFactory(Oru::Wy::Core::ILogger* logger, std::string serialNumber)
    : _logger(logger), _serialNumber(std::move(serialNumber))
{
}

ToolsViewModel* LoggingToolsFactory::Create(QObject* parent) const
{
    auto* page = new ToolsViewModel(QStringLiteral("Logging"), parent);
    Fill(*page);
    return page;
}

// All tiles here are exit-code rows, so the page is the same on either output and needs neither
// options nor processes.
void LoggingToolsFactory::Fill(ToolsViewModel& page) const
{
    AddExternal(page, {{"Clean logs", Icon::TrashO, 52},
                       {"System version", Icon::FileTextO, 53},
                       {"PMX-WYN version", Icon::FileTextO, 54},
                       {"Log fatals", Icon::Bug, 55},
                       {"Log errors", Icon::Book, 56}});
}

// Both references are only borrowed. Fill passes the options to four tiles and the process factory
// to the Telnet tile, so the two objects must outlive the page and not just this factory.
DebuggingToolsFactory::DebuggingToolsFactory(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                                             Oru::Wy::Core::ILogger* logger,
                                             Oru::Wy::Qt::Core::IProcessFactory& processes)
    : _options(options), _logger(logger), _processes(processes)
{
}

ToolsViewModel* DebuggingToolsFactory::Create(QObject* parent) const
{
    auto* page = new ToolsViewModel(QStringLiteral("Debugging"), parent);
    Fill(*page);
    return page;
}

// Exit-code rows come first, then the tiles that work on the options or on processes.
void DebuggingToolsFactory::Fill(ToolsViewModel& page) const
{
    AddExternal(page, {{"Interactive (Debug)", Icon::Bug, 41},
                       {"Tessolan", Icon::InfoCircle, 48},
                       {"CPU load", Icon::Server, 58},
                       {"Touchscreen Reactivity", Icon::HandOUp, 65},
                       {"TCP Client", Icon::Cloud, 75},
                       {"TCP Server", Icon::Cloud, 76}});
    // The four option tiles share the one options object, so they and the HDMI tiles of other
    // pages see the same state.
    page.Add(new TraceTessolanCommandsToolViewModel(_options, true, nullptr));
    page.Add(new TestDriverToolViewModel(_options, true, nullptr));
    page.Add(new WebServerToolViewModel(_options, true, nullptr));
    page.Add(new FramerateToolViewModel(_options, true, nullptr));
    page.Add(new TelnetViewModel(_processes, true, nullptr));
}

// Uses no members: the page depends on nothing but its parent.
ToolsViewModel* DevireValidationToolsFactory::Create(QObject* parent) const
{
    auto* page = new ToolsViewModel(QStringLiteral("Devire Validation"), parent);
    Fill(*page);
    return page;
}

// Several programs here also stand on other pages with the same code but another icon;
// "Touchscreen" has 13 in each place. A changed code has to be changed on each page.
void DevireValidationToolsFactory::Fill(ToolsViewModel& page) const
{
    AddExternal(page, {{"Tft screen", Icon::Television, 12},
                       {"IP Address", Icon::Cloud, 62},
                       {"Touchscreen", Icon::None, 13},
                       {"Keyboard", Icon::KeyboardO, 11},
                       {"Audio", Icon::FileAudioO, 14}});
    // Splits the rows, so the beeper and the backlight tiles come after "Audio" and before "Log
    // test".
    AddBeepAndBackLight(page);
    AddExternal(page, {{"Log test", Icon::None, 59},
                       {"Set Date", Icon::None, 63},
                       {"Set Date (NTP)", Icon::None, 66},
                       {"RS422", Icon::None, 64},
                       {"USB", Icon::Usb, 67},
                       {"Touchscreen Reactivity", Icon::None, 65}});
}

// Gives the same title as ModulesValidationToolsFactory, "Validation", so the title alone does not
// tell which factory made a page.
ToolsViewModel* ValidationToolsFactory::Create(QObject* parent) const
{
    auto* page = new ToolsViewModel(QStringLiteral("Validation"), parent);
    Fill(*page);
    return page;
}

// Ten exit-code rows, the three shared tiles and one last row make fourteen tiles, whatever the
// output.
void ValidationToolsFactory::Fill(ToolsViewModel& page) const
{
    AddExternal(page, {{"Keyboard", Icon::KeyboardO, 11},
                       {"Tft screen", Icon::Television, 12},
                       {"Touchscreen", Icon::None, 13},
                       {"Interactive", Icon::None, 40},
                       {"Leds", Icon::LightbulbO, 42},
                       {"Blinking", Icon::None, 43},
                       {"Tessolan", Icon::Paypal, 48},
                       {"Flash", Icon::Bolt, 49},
                       {"Oleds", Icon::None, 38},
                       {"Audio", Icon::FileAudioO, 14}});
    AddBeepAndBackLight(page);
    // Kept apart from the first list so that it stays the last tile.
    AddExternal(page, {{"Log test", Icon::None, 59}});
}

// Builds the pages and adds them in menu order. The factories are temporaries that end with their
// own statement, so a page may keep references to the options and processes passed in here, but
// none to its factory. Both objects must outlive `tools`.
void AddMenuPages(ToolsCategoryViewModel& tools, Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                  Oru::Wy::Core::ILogger* logger, QQmlContext* context, const std::string& serialNumber,
                  Oru::Wy::Qt::Core::IProcessFactory& processes, const QString& productionFolder,
                  const QString& designFolder)
{
    // `tools` is the parent as well as the receiver. Without the production folder Create returns
    // null and that null goes straight to Add, which therefore has to accept it.
    tools.Add(ProductionToolsFactory(logger, productionFolder).Create(&tools));
    // Can pass null in the same way, independently of the production page: either folder may exist
    // without the other.
    tools.Add(DesignToolsFactory(options, logger, designFolder).Create(&tools));
    // From here on Create returns a page in each case, so these four are in the menu with or
    // without a key.
    tools.Add(ModulesValidationToolsFactory(options, logger, context).Create(&tools));
    tools.Add(MaintenanceToolsFactory(options, logger, processes).Create(&tools));
    tools.Add(LoggingToolsFactory(logger, serialNumber).Create(&tools));
    tools.Add(DebuggingToolsFactory(options, logger, processes).Create(&tools));
}
