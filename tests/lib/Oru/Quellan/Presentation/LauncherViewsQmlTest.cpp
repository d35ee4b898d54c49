// The launcher's QML views in the real QML engine, on a test composition root: the root
// context first, then the view models (the welcome screen's on its stand-in services), then
// a main file holding one Application, as the launcher program does.
#include "Oru/Quellan/Infrastructure/Logs/IExtractLogsCommandFactory.h"
#include "Oru/Quellan/Presentation/QmlTypes.h"
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/WelcomeScreenViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/ApplicationViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/ExtractLogsViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/OSUpdatedNeededDialogViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/IpAddressViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/ScreenViewModel.h"
#include "Oru/Themes/Qml/Wyn/Palette.h"
#include "Oru/Wy/Core/Threading/IAsyncCommand.h"

#include "support/EventLoop.h"
#include "support/FakeApplicationOptions.h"
#include "support/FakeTimer.h"
#include "support/QmlModuleTesting.h"
#include "support/QmlTesting.h"
#include "support/WelcomeScreenFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Presentation::ApplicationViewModel;
using Oru::Quellan::Presentation::ExtractLogsViewModel;
using Oru::Quellan::Presentation::IpAddressViewModel;
using Oru::Quellan::Presentation::OSUpdatedNeededDialogViewModel;
using Oru::Quellan::Presentation::WelcomeScreenViewModel;
using Oru::Testing::FindItems;
using Oru::Testing::WelcomeScreenFixture;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Level = oru::logging::ILogger::Level;

// Drives the launcher's real window with simulated keys and clicks, and checks the result in item
// properties, view models, the fake timers and the recorded log. The fixture's Start() builds the
// models, creates the window from this source and displays the welcome screen. The lookup helpers
// and Extract() read what it leaves behind, so a test calls it first. Items are found by object
// name in the window's item tree, popups among its QObject children. TearDown() destroys the
// window while the models and the engine it binds to are still alive.
constexpr char MainQml[] = "import QtQuick 2.12\nimport QtQuick.Controls 2.12\nimport Oru.Quellan 1.0\n"
                           "Application { id: application }\n";

// A command that only counts its runs.
class IdleCommand : public Oru::Wy::Core::IAsyncCommand
{
public:
    // Does nothing, so no extraction result arrives by itself: a test plays the answer by calling
    // OnRequestFailed on the view model.
    void Execute() override {}
};

class CountingCommandFactory : public Oru::Quellan::Infrastructure::IExtractLogsCommandFactory
{
public:
    // The callback is dropped, which leaves the view model busy until the test itself reports an
    // outcome.
    std::shared_ptr<Oru::Wy::Core::IAsyncCommand> Create(Oru::Quellan::Infrastructure::ExtractLogsCallback) override
    {
        ++made;
        return std::make_shared<IdleCommand>();
    }

    int made = 0;
};

// A screen whose QML file does not exist.
class BrokenScreen : public Oru::Quellan::Presentation::ScreenViewModel
{
public:
    using ScreenViewModel::ScreenViewModel;
    // This exact URL is expected again in the second error line of
    // BrokenScreenComponentIsReported.
    QString component() const override { return QStringLiteral("qrc:/nowhere/Missing.qml"); }
    std::string ToString() override { return "BrokenScreen"; }
};

// The texts of every text item under `item`, `item` included.
QStringList Texts(QQuickItem* item)
{
    QStringList texts;
    // The class is asked for by name because Qt keeps QQuickText in its private headers;
    // inherits() also accepts types derived from it.
    if (item->inherits("QQuickText"))
        texts << item->property("text").toString();
    for (QQuickItem* child : item->childItems())
        texts << Texts(child);
    return texts;
}

// Every object name under `item`, for failure messages.
std::string Names(QQuickItem* item)
{
    // Unnamed items add no line, but their children are still visited below.
    std::string names = item->objectName().isEmpty() ? "" : item->objectName().toStdString() + "\n";
    for (QQuickItem* child : item->childItems())
        names += Names(child);
    return names;
}

// The visible buttons under `item` whose text is `text`.
QList<QQuickItem*> Buttons(QQuickItem* item, const QString& text)
{
    QList<QQuickItem*> found;
    // isVisible() is the effective state: a button under a hidden parent does not count, even if
    // its own flag is set. The text must match exactly.
    if (item->inherits("QQuickAbstractButton") && item->property("text").toString() == text && item->isVisible())
        found << item;
    for (QQuickItem* child : item->childItems())
        found << Buttons(child, text);
    return found;
}

class LauncherViewsTest : public ::testing::Test
{
protected:
    // Runs before each test, and so many times in one process: Register() has to tolerate repeats.
    // It comes before the window is made, whose source imports Oru.Quellan.
    void SetUp() override { Oru::Quellan::Presentation::QmlTypes::Register(); }

    void TearDown() override
    {
        // The window goes first, while the models and the engine its bindings use still exist.
        _object.reset();
        // No event loop runs here, so objects given to deleteLater() would stay pending; this
        // deletes them now instead of after the fixture is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Builds the composition root and shows the main window with the welcome screen.
    void Start()
    {
        // This recorder lives just for the start-up. A test that wants to check those messages
        // afterwards makes its own and calls StartWith().
        Oru::Testing::QtMessageRecorder messages;
        StartWith(messages);
    }
    void StartWith(const Oru::Testing::QtMessageRecorder& messages)
    {
        // The steps below build on each other: context, then models, then the QML that looks them
        // up by name as it is created.
        fixture.UseContext();
        // The fixture's stack was made before the context: published as it would publish itself.
        fixture.engine.rootContext()->setContextProperty("screensStackViewModel", &fixture.stack);
        // Qt.quit() in QML merely emits this signal. Joined to the application's quit(), it ends a
        // running event loop with code 0, the value the frame-less Escape test expects.
        QObject::connect(&fixture.engine, &QQmlEngine::quit, QCoreApplication::instance(), &QCoreApplication::quit);
        _application = std::make_unique<ApplicationViewModel>(options);
        _extract = std::make_unique<ExtractLogsViewModel>(commands, timers);
        // The cast yields null if the factory returns another screen type, and the screen is used
        // below without a further check.
        fixture.screen = std::dynamic_pointer_cast<WelcomeScreenViewModel>(fixture.Factory().Create(fixture.settings));
        QQmlComponent component(&fixture.engine);
        // The source is in memory; the URL serves as its name in messages and as the base for
        // relative URLs.
        component.setData(MainQml, QUrl(QStringLiteral("qrc:/tests/main.qml")));
        _object.reset(component.create());
        // Null both when creation failed and when the root object is not a window, so the one
        // assertion below covers both cases.
        window = qobject_cast<QQuickWindow*>(_object.get());
        ASSERT_NE(nullptr, window) << component.errorString().toStdString();
        fixture.screen->Display();
        ASSERT_TRUE(Oru::Testing::ShowWindow(window));
        // As a window manager or eglfs would: key events then reach the focused field.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_NE(nullptr, Find("devireWindow.welcomePage")) << messages.Messages().join("\n").toStdString();
    }

    QQuickItem* Find(const char* name) const
    {
        // If several items share the name, the first one found is taken; with no match the result
        // is null.
        const auto found = FindItems(window->contentItem(), QString::fromUtf8(name));
        return found.isEmpty() ? nullptr : found.first();
    }
    // The number fields of one address, in order.
    QList<QQuickItem*> Bytes(const char* field) const
    {
        QList<QQuickItem*> bytes;
        // A std::function rather than auto, because the lambda calls itself by name. Fields are
        // gathered depth first, in the order of the child items.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->inherits("QQuickTextField"))
                bytes << item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        // An unknown field name gives an empty list, so callers check for a size of 4 before they
        // index it.
        if (QQuickItem* found = Find(field))
            walk(found);
        return bytes;
    }
    IpAddressViewModel* Station() { return fixture.screen->configuration()->GetStationIpAddress(); }
    void Type(const char* keys)
    {
        // Keys go to the window, not to an item: each is handled before the next is sent, so a key
        // that moves the focus sends the rest of the string to the next field.
        for (const char* key = keys; *key != '\0'; ++key)
            QTest::keyClick(window, *key);
    }
    QQuickItem* Focused() const { return window->activeFocusItem(); }
    // The popups of that object name that are shown now.
    QList<QObject*> ShownPopups(const char* name) const
    {
        QList<QObject*> shown;
        // Popups are QObjects and not items, so Find() cannot see them by their own name. Hidden
        // ones with the same name are left out.
        for (QObject* popup : window->findChildren<QObject*>(QString::fromUtf8(name)))
            if (popup->property("visible").toBool())
                shown << popup;
        return shown;
    }
    QStringList PopupTexts(QObject* popup) const
    {
        // Covers the content item alone; buttons in a dialog's footer have to be sought through
        // its "footer" property.
        return Texts(popup->property("contentItem").value<QQuickItem*>());
    }
    int Connects()
    {
        // Connection attempts are counted by their log line, which must be equal to this text. The
        // count covers the whole test, not the time since the last call.
        const std::vector<std::string> infos = fixture.Logged(Level::Info);
        return static_cast<int>(std::count(infos.begin(), infos.end(), "Connecting..."));
    }

    // Members are destroyed in reverse order, so the order here matters: the window and the models
    // below go before the options, commands and timers passed to them, and the fixture with its
    // engine goes last.
    WelcomeScreenFixture fixture;
    Oru::Testing::FakeApplicationOptions options;
    CountingCommandFactory commands;
    Oru::Testing::FakeTimerFactory timers;
    // Not an owner: it points at the object held by _object, is null until Start() and must not be
    // used after TearDown().
    QQuickWindow* window = nullptr;

private:
    std::unique_ptr<ApplicationViewModel> _application;
    std::unique_ptr<ExtractLogsViewModel> _extract;
    std::unique_ptr<QObject> _object;

protected:
    ExtractLogsViewModel& Extract() { return *_extract; }
};

// Catches a window of another size or title, or the fixed and generated object names that
// the GUI tests look for missing or spelled otherwise.
TEST_F(LauncherViewsTest, WindowAndObjectNames)
{
    Oru::Testing::QtMessageRecorder messages;
    StartWith(messages);
    // A failed ASSERT inside StartWith() leaves just that function, so the test has to stop by
    // itself before it uses a null window.
    if (HasFatalFailure())
        return;
    EXPECT_EQ("launcherWindow", window->objectName());
    EXPECT_EQ(800, window->width());
    EXPECT_EQ(480, window->height());
    EXPECT_EQ("Devire", window->title());
    for (const char* name : {"stackView", "devireWindow.welcomePage", "devireWindow.welcomePage.topBar",
                             "devireWindow.welcomePage.topBar.settingsButton", "launcherWindow.busyIndicator",
                             "devireWindow.welcomePage.numericPad",
                             "devireWindow.welcomePage.operatorStationConfiguration",
                             "devireWindow.welcomePage.operatorStationConfiguration.networkConfigurationLabel"})
        EXPECT_NE(nullptr, Find(name)) << name << "\n" << Names(window->contentItem());
    for (const char* field : {"pmxWynBoxIpAddressTextField", "ipAddressTextField", "localNetworkTextField",
                              "localGatewayTextField"}) {
        const std::string name = std::string("devireWindow.welcomePage.operatorStationConfiguration.") + field;
        EXPECT_NE(nullptr, Find(name.c_str())) << name;
        EXPECT_EQ(4, Bytes(name.c_str()).size()) << name;
    }
    EXPECT_FALSE(Find("launcherWindow.busyIndicator")->isVisible());
    // Keeps the messages that mention "qml", as a warning naming qrc:/tests/main.qml does, so
    // unrelated platform messages do not fail the test.
    EXPECT_TRUE(messages.Messages().filter("qml").isEmpty()) << messages.Messages().join("\n").toStdString();
}

// Catches a dialog shown without its texts or its object name, or the notice's texts changed.
TEST_F(LauncherViewsTest, DialogsShowTheirModelsTexts)
{
    Start();
    for (QObject* popup : ShownPopups("devireWindow.dialog"))
        ADD_FAILURE() << "shown at start: " << PopupTexts(popup).join("|").toStdString();
    fixture.Error().show("Unable to connect", "Could not reach Workstation.");
    const auto shown = ShownPopups("devireWindow.dialog");
    ASSERT_EQ(1, shown.size());
    EXPECT_THAT(PopupTexts(shown[0]), Contains(QStringLiteral("Unable to connect")));
    EXPECT_THAT(PopupTexts(shown[0]), Contains(QStringLiteral("Could not reach Workstation.")));
    fixture.Error().close();
    // Showing is checked at once, but closing is awaited: a popup can stay visible until its exit
    // transition has ended.
    EXPECT_TRUE(Oru::Testing::RunEventLoopUntil([this] { return ShownPopups("devireWindow.dialog").isEmpty(); }));

    auto* notice = qobject_cast<OSUpdatedNeededDialogViewModel*>(fixture.Notice());
    ASSERT_NE(nullptr, notice);
    notice->Show([] {});
    const auto notices = ShownPopups("osUpdateNeededDialog");
    ASSERT_EQ(1, notices.size());
    EXPECT_THAT(PopupTexts(notices[0]), Contains(QStringLiteral("Redize Zovar OS update needed")));
    EXPECT_THAT(PopupTexts(notices[0]), Contains(QStringLiteral("Devire will be rebooted during this process.")));
}

// Catches a number above 255 accepted silently, a dot kept in the field, leading zeros
// kept, or a focus that stays put.
TEST_F(LauncherViewsTest, AddressFieldsCheckAndMoveOn)
{
    Start();
    const auto bytes = Bytes("devireWindow.welcomePage.operatorStationConfiguration.pmxWynBoxIpAddressTextField");
    ASSERT_EQ(4, bytes.size());
    ASSERT_EQ(bytes[0], Focused());
    EXPECT_EQ("10", bytes[0]->property("text").toString());

    // The third digit completes the field. 256 is above 255, so it stays in the text but is marked
    // as an error, and the focus still moves on.
    Type("256");
    EXPECT_TRUE(Station()->data(Station()->index(0), IpAddressViewModel::ErrorRole).toBool());
    EXPECT_EQ(QColor(Oru::Themes::Qml::Wyn::Palette(nullptr).danger()), bytes[0]->property("color").value<QColor>());
    EXPECT_EQ(bytes[1], Focused());

    // Selected on focus: the dot replaces the text, which comes back as the last number.
    Type(".");
    EXPECT_EQ("0", bytes[1]->property("text").toString());
    EXPECT_EQ(bytes[2], Focused());

    // Again three digits move the focus on; the text is then rewritten from the number, so "007"
    // reads "7".
    Type("007");
    EXPECT_EQ("7", bytes[2]->property("text").toString());
    EXPECT_EQ(7u, Station()->data(Station()->index(2), IpAddressViewModel::EditRole).toUInt());
    EXPECT_EQ(bytes[3], Focused());

    // Two digits do not complete a field, so the dot does. There is no fifth field: the focus must
    // leave the last one, wherever it goes.
    Type("12.");
    EXPECT_EQ("12", bytes[3]->property("text").toString());
    EXPECT_NE(bytes[3], Focused());
    // With the focus gone, a further key must change none of the four fields, which keep 256, 0, 7
    // and 12.
    Type("x");
    EXPECT_EQ(QStringLiteral("256.0.7.12"), QStringLiteral("%1.%2.%3.%4")
                                                .arg(bytes[0]->property("text").toString(),
                                                     bytes[1]->property("text").toString(),
                                                     bytes[2]->property("text").toString(),
                                                     bytes[3]->property("text").toString()));
}

// Catches Return or Enter that connect while the page is hidden, or do nothing while shown.
class ConnectKeyTest : public LauncherViewsTest, public ::testing::WithParamInterface<Qt::Key>
{
};

// The hidden page is tried first. As Connects() is cumulative, the final 1 also shows that the
// earlier key press was not merely delayed.
TEST_P(ConnectKeyTest, ConnectsWhileThePageIsVisible)
{
    Start();
    QQuickItem* page = Find("devireWindow.welcomePage");
    page->setVisible(false);
    QTest::keyClick(window, GetParam());
    EXPECT_EQ(0, Connects());
    page->setVisible(true);
    QTest::keyClick(window, GetParam());
    EXPECT_EQ(1, Connects());
}

// GoogleTest needs unique alphanumeric names for parameters, hence the words instead of the key
// values.
INSTANTIATE_TEST_SUITE_P(Keys, ConnectKeyTest, ::testing::Values(Qt::Key_Return, Qt::Key_Enter),
                         [](const auto& info) { return info.param == Qt::Key_Return ? "Return" : "Enter"; });

// Catches the maintenance shortcut blocked by a modal popup, or acting under the flow's dialogs.
TEST_F(LauncherViewsTest, MaintenanceShortcutReachesTheModelUnderModalDialogs)
{
    Start();
    auto* notice = qobject_cast<OSUpdatedNeededDialogViewModel*>(fixture.Notice());
    notice->Show([] {});
    const auto press = [this] { QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier); };
    // The press happens inside a running event loop, whose exit code is the result. The modal
    // notice must not keep the shortcut from ending the loop with 8.
    EXPECT_EQ(8, Oru::Testing::ExecWith(press, 2000));
    notice->SetVisible(false);
    fixture.Error().show("Unable to connect", "Could not reach Workstation.");
    EXPECT_EQ(-99, Oru::Testing::ExecWith(press, 500));
    // Exactly one line for two presses: the first was logged, the one under the error dialog was
    // not.
    EXPECT_THAT(fixture.Logged(Level::Debug), ElementsAre("Accessing Maintenance application"));
}

// Catches an "Extract Logs" that leaves the About dialog open or never reaches the popup
// model, or popup buttons that the arrows do not reach in order.
TEST_F(LauncherViewsTest, AboutExtractsLogsAndThePopupsArrowsMoveTheFocus)
{
    Start();
    QObject* about = nullptr;
    QQuickItem* settings = Find("devireWindow.welcomePage.topBar.settingsButton");
    ASSERT_NE(nullptr, settings);
    // The click is given in window coordinates, so the button's centre is mapped to the scene
    // first.
    QTest::mouseClick(window, Qt::LeftButton, {},
                      settings->mapToScene(QPointF(settings->width() / 2, settings->height() / 2)).toPoint());
    for (QObject* popup : window->findChildren<QObject*>())
        if (popup->inherits("QQuickDialog") && popup->property("visible").toBool())
            about = popup;
    ASSERT_NE(nullptr, about);
    // "visible" is already true while the dialog is still opening; "opened" waits for the end of
    // its transition, so the button is in its final place when clicked.
    ASSERT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return about->property("opened").toBool(); }));
    const auto extract = Buttons(about->property("footer").value<QQuickItem*>(), "Extract Logs");
    ASSERT_EQ(1, extract.size());
    QTest::mouseClick(window, Qt::LeftButton, {},
                      extract[0]->mapToScene(QPointF(extract[0]->width() / 2, extract[0]->height() / 2)).toPoint());
    EXPECT_TRUE(Extract().visible());
    EXPECT_TRUE(Extract().busy());
    EXPECT_THAT(timers.Timer(0)->Starts(), ElementsAre(500));
    ASSERT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return !about->property("visible").toBool(); }));

    // Stands in for the command's answer, since IdleCommand gives none, and turns the busy popup
    // into the failure message.
    Extract().OnRequestFailed("Failed to extract logs, no USB drive plugged in.");
    // Buttons() skips invisible buttons, and the focus order below needs all three.
    Extract().setOkVisible(true);
    QObject* popup = nullptr;
    for (QObject* candidate : window->findChildren<QObject*>())
        if (candidate->inherits("QQuickPopup") && candidate->property("visible").toBool()
            && PopupTexts(candidate).contains(QStringLiteral("PMX-WYN logs extraction failed")))
            popup = candidate;
    ASSERT_NE(nullptr, popup);
    QQuickItem* content = popup->property("contentItem").value<QQuickItem*>();
    const auto cancel = Buttons(content, "Cancel");
    const auto retry = Buttons(content, "Retry");
    const auto ok = Buttons(content, "Ok");
    ASSERT_EQ(1, cancel.size());
    ASSERT_EQ(1, retry.size());
    ASSERT_EQ(1, ok.size());
    cancel[0]->forceActiveFocus();
    ASSERT_EQ(cancel[0], Focused());
    // Starting at Cancel, Right goes to Retry, to Ok and round to Cancel, which is also where the
    // Left run below has to start. That one wraps at once, from Cancel to Ok.
    for (QQuickItem* next : {retry[0], ok[0], cancel[0]}) {
        QTest::keyClick(window, Qt::Key_Right);
        EXPECT_EQ(next, Focused());
    }
    for (QQuickItem* next : {ok[0], retry[0], cancel[0]}) {
        QTest::keyClick(window, Qt::Key_Left);
        EXPECT_EQ(next, Focused());
    }
}

// Catches Escape that closes a framed window, or a frame-less one that does not end the loop with 0.
TEST_F(LauncherViewsTest, EscapeLeavesAFramedLauncherAlone)
{
    Start();
    // The loop must not end with the code 0 that a frame-less launcher gives for the same key.
    EXPECT_EQ(-99, Oru::Testing::ExecWith([this] { QTest::keyClick(window, Qt::Key_Escape); }, 500));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(LauncherViewsTest, EscapeEndsAFramelessLauncherWithZero)
{
    // Set before Start(), which hands the options to the application view model and creates the
    // window.
    options.frameLess = true;
    Start();
    EXPECT_EQ(0, Oru::Testing::ExecWith([this] { QTest::keyClick(window, Qt::Key_Escape); }, 2000));
}

// Catches a screen whose QML file does not load without the two error lines, in order.
TEST_F(LauncherViewsTest, BrokenScreenComponentIsReported)
{
    Start();
    // Made after Start(), so start-up messages cannot be counted among the two expected lines.
    Oru::Testing::QtMessageRecorder messages;
    const auto broken = std::make_shared<BrokenScreen>(fixture.stack);
    // The messages are read right after this call without running an event loop, so the failure
    // has to be reported before Display() returns.
    broken->Display();
    const QStringList lines = messages.Messages().filter("Failed to");
    ASSERT_EQ(2, lines.size()) << messages.Messages().join("\n").toStdString();
    EXPECT_THAT(lines[0].toStdString(), HasSubstr("Failed to load component : "));
    EXPECT_THAT(lines[1].toStdString(), HasSubstr("Failed to create object : qrc:/nowhere/Missing.qml"));
}

// Catches a type of the module that does not load.
TEST_F(LauncherViewsTest, EveryModuleTypeIsCreated)
{
    // The types are created in the engine's root context, so the names published there at start-up
    // are available to their bindings.
    Start();
    Oru::Testing::QtMessageRecorder messages;
    for (const char* type : {"Application", "Screen", "ConfigurationScreen", "AboutDialog", "WelcomeScreen",
                             "ScreensStack", "BusyIndicatorOverlay", "AboutFooter", "AboutHeader", "AboutLayout",
                             "SupportInformation", "SupportInformationModel", "BusyDialog", "Dialog",
                             "DialogButton", "ExtractLogsDialog", "OSUpdateNeededDialog", "IconMenuItem",
                             "IconToolButton", "IpAddress", "IpAddressByte", "SettingToolBar", "MainWindow"}) {
        QQmlComponent component(&fixture.engine);
        component.setData(QByteArray("import QtQuick 2.12\nimport Oru.Quellan 1.0\n") + type + " {}\n",
                          QUrl(QStringLiteral("qrc:/tests/Type.qml")));
        // Destroyed at the end of each round, before the next type is created.
        std::unique_ptr<QObject> object(component.create());
        // EXPECT and not ASSERT, so one type that fails does not hide the others.
        EXPECT_NE(nullptr, object) << type << ": " << component.errorString().toStdString();
    }
    // Also catches a type that loads but prints a warning. No filter is used here, so a message of
    // another origin fails the test too.
    EXPECT_THAT(messages.Messages(), ::testing::IsEmpty()) << messages.Messages().join("\n").toStdString();
}

} // namespace
