// The welcome screen on scripted services, a recording logger factory, the real network
// interface configurator and its files in a temporary folder.
#pragma once

#include "Oru/Brelo/Workstation.h"
#include "Oru/Quellan/Infrastructure/Communication/NetworkCardConfigurator.h"
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/WelcomeScreenViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/WelcomeScreenViewModelFactory.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/DialogViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/ScreensStackViewModel.h"
#include "Oru/Wy/Core/Network/NetworkCards.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"
#include "Oru/Wy/Qml/Core/QmlContext.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

#include "support/FakeApplicationUpdateService.h"
#include "support/FakeInterfaceAddresses.h"
#include "support/FakeOperatingSystemUpdate.h"
#include "support/RecordingLoggerFactory.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>

#include <net/if.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Oru::Testing {

namespace fs = std::filesystem;

// Builds a welcome screen for a test and gives the test handles to drive it and to read what it
// did. The configurator, the factory and the screen are made on first request and then kept;
// asking for the screen makes the other two, so the first request settles how all three are built.
// The fakes, the loggers and the files in the temporary folder are shared by these objects and the
// test. The free functions work on a dialog's button row and on the event loop.
inline const std::string WorkstationHost = ORU_WORKSTATION_HOST;

// The captions of the dialog's button row, in order.
inline std::vector<std::string> Captions(Oru::Quellan::Presentation::DialogViewModel& dialog)
{
    // roleNames() maps role numbers to names, so key() searches it backwards; a name that is
    // absent would give 0.
    QAbstractListModel* model = dialog.buttons();
    const int role = model->roleNames().key("viewModel");
    std::vector<std::string> captions;
    for (int row = 0; row < model->rowCount(); ++row) {
        // A row without such a button still adds an entry, so a caption's position is also the row
        // to pass to Click.
        auto* button = qobject_cast<Oru::Quellan::Presentation::BaseDialogButtonViewModel*>(
            model->data(model->index(row), role).value<QObject*>());
        captions.push_back(button != nullptr ? button->text().toStdString() : "<none>");
    }
    return captions;
}

// Presses the button of that row, as the view does.
inline void Click(Oru::Quellan::Presentation::DialogViewModel& dialog, int row)
{
    QAbstractListModel* model = dialog.buttons();
    auto* button = qobject_cast<Oru::Quellan::Presentation::BaseDialogButtonViewModel*>(
        model->data(model->index(row), model->roleNames().key("viewModel")).value<QObject*>());
    // A fatal assertion leaves only Click; the calling test goes on after it.
    ASSERT_NE(nullptr, button);
    // Slots connected directly run before Click returns.
    emit button->clicked();
}

// Runs the application's event loop with `action` as its first event, until something ends
// it or `limit` milliseconds have passed (then -99).
inline int ExecWith(const std::function<void()>& action, int limit = 5000)
{
    // exit() has no effect before exec() runs, so the action is queued rather than called here; it
    // can then end the loop itself.
    QTimer::singleShot(0, action);
    QTimer guard;
    guard.setSingleShot(true);
    // The guard needs a turning loop: an action that blocks delays it too. Being local, it is gone
    // on return and cannot end a later loop.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-99); });
    guard.start(limit);
    return QCoreApplication::exec();
}

class WelcomeScreenFixture
{
public:
    using WelcomeScreenViewModel = Oru::Quellan::Presentation::WelcomeScreenViewModel;
    using DialogViewModel = Oru::Quellan::Presentation::DialogViewModel;
    using Version = Oru::Wy::Core::Version;

    // One answer mode serves both fakes. Members are initialised in declaration order, so the
    // loggers and timers exist before the task objects that take them.
    explicit WelcomeScreenFixture(FakeAnswer answer = FakeAnswer::AtOnce)
        : service(answer),
          osUpdate(answer),
          _pendingTaskFactory(_timers, loggers),
          _pendingTasks(_pendingTaskFactory, loggers),
          _processes(_pendingTasks, loggers)
    {
        fs::create_directory(ConfigurationFolder());
        settings.local = Oru::Wy::Core::IpAddress::ParseIpv4("192.168.1.20");
        settings.subnetMask = Oru::Wy::Core::IpAddress::ParseIpv4("255.255.255.0");
        settings.defaultGateway = Oru::Wy::Core::IpAddress::ParseIpv4("192.168.1.1");
        settings.broadcast = Oru::Wy::Core::IpAddress::ParseIpv4("192.168.1.255");
        settings.workstation = Oru::Wy::Core::IpAddress::ParseIpv4("10.0.0.5");
        Oru::Wy::Core::InterfaceAddress card;
        card.name = "eth7";
        card.family = AF_INET;
        card.flags = IFF_UP | IFF_BROADCAST;
        // The card takes its addresses from the settings at this point; a test that assigns new
        // settings later leaves the card as it was.
        card.address = settings.local;
        card.netmask = settings.subnetMask;
        card.broadcast = settings.broadcast;
        _addresses = std::make_shared<FakeInterfaceAddresses>(std::vector<Oru::Wy::Core::InterfaceAddress>{card});
        WriteStub("ifdown");
        WriteStub("ifup");
        // The file starts with the loopback line alone, without an entry for eth7. The temporary
        // stream closes at the end of the statement, so the text is on disk at once.
        std::ofstream(Interfaces()) << "auto lo\n";
    }
    // The engine owns the root context and is destroyed after this body, so the shared pointer is
    // cleared while the context still exists and cannot dangle into the next test.
    ~WelcomeScreenFixture() { Oru::Wy::Qml::Core::QmlContext::Set(nullptr); }

    // Publishes the view models on a root context, as the launcher program does.
    void UseContext() { Oru::Wy::Qml::Core::QmlContext::Set(engine.rootContext()); }
    QVariant ContextProperty(const char* name) { return engine.rootContext()->contextProperty(name); }

    // The configurator runs the stub programs when `realProcesses`, else records them.
    Oru::Quellan::Infrastructure::NetworkCardConfigurator& Configurator(bool realProcesses = false)
    {
        // Only the first call counts: a later `realProcesses` value is ignored, also when it comes
        // through Factory or Screen.
        if (!_configurator) {
            // The lambda captures this copy, so it shares ownership of the fake addresses and
            // needs no `this`. Each call wraps the same addresses in new NetworkCards.
            auto addresses = _addresses;
            // The two factories are different classes, so the cast gives the conditional operator
            // the common interface type it needs.
            Oru::Wy::Qt::Core::IProcessFactory& processes =
                realProcesses ? static_cast<Oru::Wy::Qt::Core::IProcessFactory&>(_processes) : recording;
            _configurator = std::make_unique<Oru::Quellan::Infrastructure::NetworkCardConfigurator>(
                loggers, processes, Program("ifdown"), Program("ifup"), Interfaces().string(),
                [addresses] { return std::make_shared<Oru::Wy::Core::NetworkCards>(addresses); });
        }
        return *_configurator;
    }

    Oru::Quellan::Presentation::WelcomeScreenViewModelFactory& Factory(bool realProcesses = false)
    {
        // The one fake service fills two of the factory's parameters.
        if (!_factory)
            _factory = std::make_unique<Oru::Quellan::Presentation::WelcomeScreenViewModelFactory>(
                stack, service, service, osUpdate, loggers, Configurator(realProcesses), Hosts().string(),
                ConfigurationFolder().string() + "/");
        return *_factory;
    }

    // A screen from the factory, shown on the stack.
    WelcomeScreenViewModel& Screen(bool realProcesses = false)
    {
        // Create and Display run once, so a test changes `settings` before its first call of
        // Screen or of a dialog accessor.
        if (!screen) {
            screen = std::dynamic_pointer_cast<WelcomeScreenViewModel>(Factory(realProcesses).Create(settings));
            screen->Display();
        }
        return *screen;
    }

    // The dialog accessors ask for the screen with recorded processes; a test that wants the stub
    // programs calls Screen(true) first.
    DialogViewModel& Installation() { return Dialog(Screen().installationDialogViewModel()); }
    DialogViewModel& Update() { return Dialog(Screen().updateDialogViewModel()); }
    DialogViewModel& Error() { return Dialog(Screen().errorDialogViewModel()); }
    // The operating-system notice, as its view finds it.
    QObject* Notice() { return ContextProperty("osUpdateNeededDialogViewModel").value<QObject*>(); }

    std::vector<std::string> Install(oru::logging::ILogger::Level level) { return loggers.Get("install")->MessagesAt(level); }
    std::vector<std::string> Logged(oru::logging::ILogger::Level level)
    {
        return loggers.Get("WelcomeScreenViewModel")->MessagesAt(level);
    }

    // The constructor does not make this file.
    fs::path Hosts() const { return _folder.Path() / "hosts"; }
    fs::path ConfigurationFolder() const { return _folder.Path() / "config"; }
    fs::path LauncherConfiguration() const { return ConfigurationFolder() / "launcher.cfg"; }
    fs::path Interfaces() const { return _folder.Path() / "interfaces"; }
    // Both stubs append here, so the order of the lines is the order of the calls across ifdown
    // and ifup.
    fs::path StubLog() const { return _folder.Path() / "calls.log"; }
    const fs::path& Folder() const { return _folder.Path(); }
    // The stub reads the file at each run, so the status can change between runs: ExitWith("ifup",
    // 3) writes "3" to "ifup.status", and ifup then exits with 3.
    void ExitWith(const std::string& program, int status) { std::ofstream(_folder.Path() / (program + ".status")) << status; }

    // Sets the numbers of the address model from a dotted text (marks included).
    static void Type(Oru::Quellan::Presentation::IpAddressViewModel* model, const std::vector<QString>& numbers)
    {
        // `numbers` needs at least four entries, one for each part of the address; further ones
        // are ignored.
        for (int row = 0; row < 4; ++row)
            model->setData(model->index(row), numbers[static_cast<std::size_t>(row)],
                           Oru::Quellan::Presentation::IpAddressViewModel::EditRole);
    }

    RecordingLoggerFactory loggers;
    FakeApplicationUpdateService service;
    FakeOperatingSystemUpdate osUpdate;
    RecordingProcessFactory recording;
    // A QML engine needs an existing QCoreApplication, so the test program makes one before any
    // fixture.
    QQmlEngine engine;
    Oru::Quellan::Presentation::ScreensStackViewModel stack;
    Oru::Wy::Core::NetworkSettings settings{};
    std::shared_ptr<WelcomeScreenViewModel> screen;

private:
    static DialogViewModel& Dialog(QObject* object) { return *qobject_cast<DialogViewModel*>(object); }

    QString Program(const std::string& name) const
    {
        return QString::fromStdString((_folder.Path() / name).string());
    }
    // Logs its name and arguments and exits with the number in "<name>.status" (0 without one).
    void WriteStub(const std::string& name)
    {
        const fs::path program = _folder.Path() / name;
        // Called with the argument eth7, ifup logs "ifup eth7". Program gives the full path, so
        // "$0.status" names the file beside the script whatever the working folder is.
        std::ofstream(program) << "#!/bin/sh\n"
                                  "printf '%s %s\\n' " << name << " \"$*\" >> '" << StubLog().string() << "'\n"
                                  "status=0\n"
                                  "[ -f \"$0.status\" ] && status=$(cat \"$0.status\")\n"
                                  "exit $status\n";
        // A newly written file has no execute permission, and without it the script could not be
        // started as a program.
        fs::permissions(program, fs::perms(0755));
    }

    // Members are destroyed in reverse order: the factory goes before the configurator it was
    // given, then the process objects, and the folder last of the private members.
    TemporaryFolder _folder{"welcome-screen"};
    Oru::Wy::Core::TimerFactory _timers;
    Oru::Wy::Core::PendingTaskFactory _pendingTaskFactory;
    Oru::Wy::Core::PendingTasks _pendingTasks;
    Oru::Wy::Qt::Core::ProcessFactory _processes;
    std::shared_ptr<FakeInterfaceAddresses> _addresses;
    std::unique_ptr<Oru::Quellan::Infrastructure::NetworkCardConfigurator> _configurator;
    std::unique_ptr<Oru::Quellan::Presentation::WelcomeScreenViewModelFactory> _factory;
};

} // namespace Oru::Testing
