// The connect-and-update flow over the real update services and a stand-in package tool.
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/WelcomeScreenViewModel.h"

#include "Oru/Quellan/Infrastructure/OperatingSystemUpdate.h"
#include "Oru/Quellan/Infrastructure/Services/ApplicationUpdateService.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/ScreensStackViewModel.h"
#include "Oru/Wy/Core/Network/NetworkCards.h"

#include "support/EventLoop.h"
#include "support/FakeInterfaceAddresses.h"
#include "support/FakePackageTool.h"
#include "support/WelcomeScreenFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Presentation::DialogViewModel;
using Oru::Quellan::Presentation::WelcomeScreenViewModel;
using Oru::Testing::FakePackageTool;
using Oru::Testing::RunEventLoopUntil;
using Oru::Wy::Core::IpAddress;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

constexpr char InstalledApp[] = "version oru-pmx-wyn-remote --installed";
constexpr char InstalledOs[] = "version oru-velmos --installed";
constexpr char AvailableApp[] = "version oru-pmx-wyn-remote --available";
constexpr char AvailableOs[] = "version oru-velmos --available";

// The update service keeps a directory factory that the flow never uses.
class UnusedDirectories : public Oru::Wy::Qt::Core::IDirectoryFactory
{
public:
    // Null is enough as long as the flow asks for no directory; a test that reaches this factory
    // needs a real one.
    std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> Create(const std::string&) override { return nullptr; }
    std::shared_ptr<Oru::Wy::Qt::Core::IDirectory> CreateLink(const std::string&, const std::string&) override
    {
        return nullptr;
    }
};

class WelcomeScreenServicesTest : public ::testing::Test
{
protected:
    // The services receive references to members missing from this list, such as the loggers and
    // the progress object. That works because members are built in declaration order, whatever the
    // order written here.
    WelcomeScreenServicesTest()
        : _tool(_folder.Path()),
          _service(_directories, _progress, _loggers, Path(_tool.Program()), Path(_folder.Path() / "devire") + "/",
                   Path(_folder.Path() / "Oru.PmxWyn.Devire")),
          _osUpdate(_loggers, _service, Path(_tool.Program())),
          _configurator(_loggers, _processes, "ifdown", "ifup", (_folder.Path() / "interfaces").string(),
                        [] { return std::make_shared<Oru::Wy::Core::NetworkCards>(
                                 std::make_shared<Oru::Testing::FakeInterfaceAddresses>(std::nullopt)); })
    {
        // The service was given these two paths above, before anything existed there. They are
        // created now, ahead of the screen that makes use of the service.
        fs::create_directory(_folder.Path() / "devire");
        std::ofstream(_folder.Path() / "Oru.PmxWyn.Devire") << "program";
        // Both installed versions are answered for every test, since Screen() waits for them to be
        // read.
        _tool.Answer(InstalledApp, "1.1.0.0\n", 0);
        _tool.Answer(InstalledOs, "2.0.0.0\n", 0);
        _settings.local = IpAddress::ParseIpv4("10.0.0.20");
        _settings.subnetMask = IpAddress::ParseIpv4("255.255.255.0");
        _settings.workstation = IpAddress::ParseIpv4("10.0.0.5");
    }

    static QString Path(const fs::path& path) { return QString::fromStdString(path.string()); }

    // The screen, shown, once its installed versions are read.
    WelcomeScreenViewModel& Screen()
    {
        // The hosts path points into the temporary folder, so connect() writes there and not to
        // the machine's own hosts file.
        _screen = std::make_shared<WelcomeScreenViewModel>(_settings, _stack, _service, _service, _osUpdate, _loggers,
                                                           _configurator, (_folder.Path() / "hosts").string(),
                                                           _folder.Path().string() + "/");
        _screen->Display();
        // The versions come from a started program, so the event loop has to run before the screen
        // is ready. EXPECT is used because ASSERT cannot appear in a function that returns a
        // value.
        EXPECT_TRUE(RunEventLoopUntil([&] { return _screen->IsReady(); }));
        return *_screen;
    }
    // Call this only after Screen(), because _screen is null until then.
    DialogViewModel& Error() { return *qobject_cast<DialogViewModel*>(_screen->errorDialogViewModel()); }

    // The order of these members matters: the folder comes first because the tool and the paths
    // depend on it, and _osUpdate follows the _service it is given. Destruction runs in reverse,
    // so the screen goes before the services and settings it was built with.
    Oru::Testing::TemporaryFolder _folder{"welcome-services"};
    FakePackageTool _tool;
    Oru::Testing::RecordingLoggerFactory _loggers;
    Oru::Testing::RecordingProcessFactory _processes;
    UnusedDirectories _directories;
    Oru::Quellan::Domain::IProgressUpdate _progress;
    Oru::Quellan::Infrastructure::ApplicationUpdateService _service;
    Oru::Quellan::Infrastructure::OperatingSystemUpdate _osUpdate;
    Oru::Quellan::Infrastructure::NetworkCardConfigurator _configurator;
    Oru::Quellan::Presentation::ScreensStackViewModel _stack;
    Oru::Wy::Core::NetworkSettings _settings{};
    std::shared_ptr<WelcomeScreenViewModel> _screen;
};

// Catches a flow that does not ask the package tool for the workstation's answer three
// times, or that never shows the error. (The check reaches the workstation through its host
// name; the update service learns the address only afterwards, from InitUpdate.)
TEST_F(WelcomeScreenServicesTest, UnreachableWorkstation)
{
    WelcomeScreenViewModel& screen = Screen();
    screen.connect();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Error().visible(); }));
    EXPECT_THAT(_loggers.Get("install")->MessagesAt(oru::logging::ILogger::Error),
                ElementsAre("failed to connect to 10.0.0.5 (retry = 1)", "failed to connect to 10.0.0.5 (retry = 2)",
                            "failed to connect to 10.0.0.5 (retry = 3)"));
    // The first two calls come from Screen(), and the other three are one query per attempt. No
    // answer is registered for that query, so each attempt fails and the flow never asks for the
    // available application version.
    EXPECT_THAT(_tool.Arguments(), ElementsAre(InstalledApp, InstalledOs, AvailableOs, AvailableOs, AvailableOs));
    EXPECT_EQ("10.0.0.5 " + Oru::Testing::WorkstationHost + "\n", Oru::Testing::ReadFile(_folder.Path() / "hosts"));
}

// Catches equal versions read through the package tool that do not start the application.
TEST_F(WelcomeScreenServicesTest, EqualVersionsEndWithExitCodeOne)
{
    // This answer makes the connection check succeed on its first attempt, which lets the flow go
    // on to the version queries.
    _tool.Answer(AvailableOs, "2.0.0.0\n", 0);
    _tool.Answer(AvailableApp, "1.1.0.0\n", 0);
    WelcomeScreenViewModel& screen = Screen();
    EXPECT_EQ(1, Oru::Testing::ExecWith([&] { screen.connect(); }, 20000));
    EXPECT_FALSE(Error().visible());
    // The first AvailableOs call is the connection check, and the two calls after it are made only
    // because it succeeded. The list ends there, so equal versions lead to no install command.
    EXPECT_THAT(_tool.Arguments(), ElementsAre(InstalledApp, InstalledOs, AvailableOs, AvailableApp, AvailableOs));
    EXPECT_THAT(_loggers.Get("install")->MessagesAt(oru::logging::ILogger::Info), ElementsAre("Same versions: 1.1.0.0"));
}

} // namespace
