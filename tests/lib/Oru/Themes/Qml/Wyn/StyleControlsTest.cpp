// The Controls 2 style: every styled control in a window of the real QML engine, and the
// behaviour the style adds to the dialog and the spin box, driven with mouse events.
#include "Oru/Themes/Qml/Wyn/Palette.h"

#include "support/EventLoop.h"
#include "support/QmlTesting.h"
#include "support/QmlTheme.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace Oru::Themes::Qml::Wyn;
using Oru::Testing::FindChild;
using Oru::Testing::QtMessageRecorder;
using Oru::Testing::RecordingEngine;
using namespace std::chrono_literals;

namespace {

// Goes in front of each QML snippet in these tests. It ends in a newline so that the snippet
// starts on its own line. The last import supplies the Palette and Wyn names that some cases use.
const QByteArray Imports = "import QtQuick 2.12\nimport QtQuick.Controls 2.12\nimport Oru.Themes.Wyn 2.12\n";

// A window with the given content, shown.
class StyledWindow
{
public:
    // The content lands inside the braces of the ApplicationWindow, so it may declare properties
    // and functions of the window as well as child items; the `surface` cases rely on that. If the
    // QML fails to load there is no object to cast: `window` stays null and `shown` false, which
    // is why the tests assert `window` before they use anything else.
    StyledWindow(RecordingEngine& engine, const QByteArray& content)
    {
        _object = engine.Create(Imports + "ApplicationWindow { width: 480; height: 480\n" + content + "\n}");
        window = qobject_cast<QQuickWindow*>(_object.get());
        if (window != nullptr)
            shown = Oru::Testing::ShowWindow(window);
    }

    // Dialogs, menus and other popups are QObjects but not QQuickItems, so a test that looks one
    // up by name must ask for `Find<QObject>`; the default type suits ordinary controls.
    template <typename T = QQuickItem>
    T* Find(const char* objectName) const
    {
        return FindChild<T>(window, objectName);
    }

    // Clicks the middle of the item.
    void Click(QQuickItem* item) const { QTest::mouseClick(window, Qt::LeftButton, {}, Middle(item)); }

    // Mouse events take window coordinates, hence the mapping to the scene. An item of 64 by 32 at
    // scene position (100, 40) gives (132, 56). The position is read at the time of the call, so
    // the item must already be laid out.
    QPoint Middle(QQuickItem* item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    QQuickWindow* window = nullptr;
    bool shown = false;

private:
    // Owns the window; `window` only points into it. Leaving the scope destroys both, so a test
    // that loops over cases starts each one with a fresh window.
    std::unique_ptr<QObject> _object;
};

class StyleControlsTest : public ::testing::Test
{
protected:
    void SetUp() override { Oru::Testing::UseIconsAndTheme(); }
    // The palette is one instance shared by the tests of the process. A test that leaves it on
    // Light would break a later one that expects the dark colours, such as #161719 for the window.
    void TearDown() override { Palette::instance()->setTheme(Palette::Dark); }

    // Belongs to the fixture, so it is destroyed after the StyledWindow locals of a test body, and
    // no window outlives the engine that created it.
    RecordingEngine engine;
};

struct ControlCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters that googletest accepts there: "FlatButton", not "flat button".
    const char* name;
    // The control's QML, named "control".
    const char* qml;
};

// Found by googletest through argument-dependent lookup. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const ControlCase& value, std::ostream* out)
{
    *out << value.name;
}

class StyleFileTest : public StyleControlsTest, public ::testing::WithParamInterface<ControlCase>
{
};

// A style file with an error, an unknown property or a binding that fails while the
// control shows (popups open, so that their transitions and surfaces run too).
TEST_P(StyleFileTest, ControlShowsWithoutWarnings)
{
    // Installed before the window is created, so that messages logged while the QML loads count
    // too.
    QtMessageRecorder recorder;
    StyledWindow styled(engine, GetParam().qml);
    ASSERT_NE(styled.window, nullptr) << engine.errors.join('\n').toStdString();
    ASSERT_TRUE(styled.shown);
    ASSERT_NE(styled.Find<QObject>("control"), nullptr);
    // Gives the opening transitions time to run. The switch to Light that follows makes the
    // bindings on the palette evaluate again while the control is showing, and the second wait
    // lets their effects run before the warnings are read.
    QTest::qWait(400);
    Palette::instance()->setTheme(Palette::Light);
    QTest::qWait(50);
    EXPECT_TRUE(engine.warnings.isEmpty()) << engine.warnings.join('\n').toStdString();
    EXPECT_TRUE(recorder.Messages().isEmpty()) << recorder.Messages().join('\n').toStdString();
}

// Every entry must name an object "control", or the lookup in the test fails. Popups open
// themselves on completion because they would otherwise stay hidden and their transitions would
// not run. The scroll bar and the scroll indicator are attached to a Flickable with content taller
// than its view.
const ControlCase Controls[] = {
    {"ApplicationWindow", "Item { objectName: \"control\" }"},
    {"BusyIndicator", "BusyIndicator { objectName: \"control\"; running: true }"},
    {"Button", "Button { objectName: \"control\"; text: \"OK\"; highlighted: true }"},
    {"FlatButton", "Button { objectName: \"control\"; text: \"OK\"; flat: true; flat2: true; checkable: true; checked: true }"},
    {"CheckBox", "CheckBox { objectName: \"control\"; text: \"Check\"; tristate: true; checkState: Qt.PartiallyChecked }"},
    {"CheckDelegate", "CheckDelegate { objectName: \"control\"; text: \"Check\"; checked: true; highlighted: true }"},
    {"ComboBox", "ComboBox { id: combo; objectName: \"control\"; model: [\"one\", \"two\"]; Component.onCompleted: combo.popup.open() }"},
    {"Dial", "Dial { objectName: \"control\"; value: 0.5 }"},
    {"Dialog", "Dialog { id: dialog; objectName: \"control\"; title: \"Title\"; standardButtons: Dialog.Ok; Component.onCompleted: dialog.open() }"},
    {"DialogButtonBox", "DialogButtonBox { objectName: \"control\"; standardButtons: DialogButtonBox.Ok | DialogButtonBox.Cancel }"},
    {"Drawer", "Drawer { id: drawer; objectName: \"control\"; width: 200; height: 480; Component.onCompleted: drawer.open() }"},
    {"Frame", "Frame { objectName: \"control\"; Label { text: \"Framed\" } }"},
    {"GroupBox", "GroupBox { objectName: \"control\"; title: \"Group\"; titleCentered: true; Label { text: \"Inside\" } }"},
    {"ItemDelegate", "ListView { objectName: \"control\"; width: 200; height: 200; model: 3; delegate: ItemDelegate { text: \"Row \" + index; highlighted: index === 2 } }"},
    {"Label", "Label { objectName: \"control\"; text: \"<a href='x'>Label</a>\" }"},
    {"Menu", "Menu { id: menu; objectName: \"control\"; MenuItem { text: \"One\" } MenuSeparator { } MenuItem { text: \"Two\" } Component.onCompleted: menu.open() }"},
    {"Page", "Page { objectName: \"control\"; header: ToolBar { } footer: TabBar { TabButton { text: \"A\" } } }"},
    {"PageIndicator", "PageIndicator { objectName: \"control\"; count: 3; currentIndex: 1 }"},
    {"Pane", "Pane { objectName: \"control\"; radius: 4 }"},
    {"Popup", "Popup { id: popup; objectName: \"control\"; width: 100; height: 100; Component.onCompleted: popup.open() }"},
    {"ProgressBar", "ProgressBar { objectName: \"control\"; value: 0.4 }"},
    {"IndeterminateProgressBar", "ProgressBar { objectName: \"control\"; indeterminate: true }"},
    {"RadioButton", "RadioButton { objectName: \"control\"; text: \"Radio\"; checked: true }"},
    {"ScrollBar", "Flickable { width: 100; height: 100; contentHeight: 400; ScrollBar.vertical: ScrollBar { objectName: \"control\" } }"},
    {"ScrollIndicator", "Flickable { width: 100; height: 100; contentHeight: 400; ScrollIndicator.vertical: ScrollIndicator { objectName: \"control\" } }"},
    {"Slider", "Slider { objectName: \"control\"; value: 0.3 }"},
    {"VerticalSlider", "Slider { objectName: \"control\"; orientation: Qt.Vertical; value: 0.3; enabled: false }"},
    {"SpinBox", "SpinBox { objectName: \"control\"; value: 5 }"},
    {"SwipeView", "SwipeView { objectName: \"control\"; width: 200; height: 100; Item { } Item { } }"},
    {"Switch", "Switch { objectName: \"control\"; text: \"Switch\"; checked: true }"},
    {"TabBar", "TabBar { objectName: \"control\"; TabButton { text: \"One\" } TabButton { text: \"Two\" } }"},
    {"TextField", "TextField { objectName: \"control\"; placeholderText: \"Name\"; focus: true }"},
    {"ToolBar", "ToolBar { objectName: \"control\"; ToolButton { text: \"Tool\"; checkable: true; checked: true } }"},
    {"ToolSeparator", "ToolSeparator { objectName: \"control\" }"},
    {"ToolTip", "ToolTip { objectName: \"control\"; text: \"Help\"; visible: true }"},
};

// Names each test after its case, for example
// EveryControl/StyleFileTest.ControlShowsWithoutWarnings/Dial, so that one control can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(EveryControl, StyleFileTest, ::testing::ValuesIn(Controls),
                         [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

// Controls of another style, or a window colour that does not follow the theme.
TEST_F(StyleControlsTest, ControlsTakeTheThemesColours)
{
    StyledWindow styled(engine, "ToolBar { objectName: \"bar\" }");
    ASSERT_NE(styled.window, nullptr) << engine.errors.join('\n').toStdString();
    EXPECT_EQ(styled.window->color(), QColor("#161719"));
    QQuickItem* bar = styled.Find("bar");
    ASSERT_NE(bar, nullptr);
    // The C++ classes of the controls are private to Qt, so parts such as the background are
    // reached through the property system. A failed conversion gives null, which the next
    // assertion catches.
    auto* background = bar->property("background").value<QQuickItem*>();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->property("color").value<QColor>(), QColor("#2f3136"));
    EXPECT_EQ(background->implicitHeight(), 56);

    // The window is kept, not created anew, so the light colour can only arrive through a binding.
    // No event loop is needed in between, because bindings update as soon as the change signal is
    // emitted.
    Palette::instance()->setTheme(Palette::Light);
    EXPECT_EQ(styled.window->color(), QColor("#a1a2a3"));
}

struct ButtonCase
{
    const char* name;
    const char* properties;
    const char* background;
    // The alpha of the background's colour, whereas `labelOpacity` is the `opacity` property of
    // the label item. The two are read from different places in the test.
    double backgroundOpacity;
    // Kept apart from the opacity because both can hide the background: "secondary" has a visible
    // background with alpha 0, while "flat" has an invisible one.
    bool backgroundVisible;
    const char* label;
    double labelOpacity;
};

// A button of one kind drawn with the colours or opacities of another.
TEST_F(StyleControlsTest, ButtonKindsTakeTheirColours)
{
    const ButtonCase cases[] = {
        {"secondary", "", "#ffffff", 0, true, "#ffffff", 0.88},
        {"secondary checked", "checkable: true; checked: true", "#ffffff", 0.32, true, "#ffffff", 0.88},
        {"primary", "highlighted: true", "#039be5", 0.48, true, "#ffffff", 1},
        {"primary disabled", "highlighted: true; enabled: false", "#039be5", 0.16, true, "#ffffff", 0.32},
        {"translucent", "Wyn.background: Palette.grayDarker", "#1e2124", 0.4, true, "#ffffff", 0.48},
        {"flat", "flat: true", "#1e2124", 0, false, "#ffffff", 1},
        {"flat checked", "flat: true; flat2: true; checkable: true; checked: true", "#1e2124", 0, true, "#039be5", 1},
    };
    for (const ButtonCase& button : cases) {
        StyledWindow styled(engine, QByteArray("Button { objectName: \"button\"; text: \"OK\"; ") + button.properties + " }");
        ASSERT_NE(styled.window, nullptr) << engine.errors.join('\n').toStdString();
        QQuickItem* control = styled.Find("button");
        ASSERT_NE(control, nullptr) << button.name;
        auto* background = control->property("background").value<QQuickItem*>();
        auto* label = control->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(background, nullptr);
        ASSERT_NE(label, nullptr);
        const QColor colour = background->property("color").value<QColor>();
        // `rgb()` leaves the alpha out, so the hue is compared here and the alpha on the next
        // line, with some room for rounding. The label's colour is compared whole further down, so
        // it must be opaque and any dimming must come from the item's opacity.
        EXPECT_EQ(colour.rgb(), QColor(button.background).rgb()) << button.name;
        EXPECT_NEAR(colour.alphaF(), button.backgroundOpacity, 0.01) << button.name;
        EXPECT_EQ(background->isVisible(), button.backgroundVisible) << button.name;
        EXPECT_EQ(label->property("color").value<QColor>(), QColor(button.label)) << button.name;
        EXPECT_NEAR(label->opacity(), button.labelOpacity, 0.01) << button.name;
    }
    EXPECT_TRUE(engine.warnings.isEmpty()) << engine.warnings.join('\n').toStdString();
}

// Rows of a list that do not alternate, or a highlighted row not in the accent.
TEST_F(StyleControlsTest, ItemDelegateRowsAlternate)
{
    StyledWindow styled(engine, "ListView { objectName: \"list\"; width: 200; height: 200; model: 3\n"
                                "delegate: ItemDelegate { width: 200; text: \"Row\"; highlighted: index === 2 } }");
    ASSERT_NE(styled.window, nullptr) << engine.errors.join('\n').toStdString();
    QObject* list = styled.Find<QObject>("list");
    ASSERT_NE(list, nullptr);
    // A view has items only for the rows it has created, so the three rows must fit into its
    // height of 200. A missing row records a failure and yields an invalid colour, which matches
    // none of the expected ones, instead of dereferencing null.
    const auto rowColour = [&](int row) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
        EXPECT_NE(item, nullptr) << row;
        auto* background = item ? item->property("background").value<QQuickItem*>() : nullptr;
        return background ? background->property("color").value<QColor>() : QColor();
    };
    const QColor gray("#36393e");
    // The largest channel of #36393e is 62, so the even row comes out near 68 and the odd row near
    // 56. Row 2 is even as well, but its highlight takes precedence over the alternation.
    EXPECT_EQ(rowColour(0), gray.lighter(110));
    EXPECT_EQ(rowColour(1), gray.darker(110));
    EXPECT_EQ(rowColour(2), QColor("#039be5"));
}

struct SurfaceCase
{
    // Appears only in failure messages, so it may contain spaces, unlike the name of a
    // ControlCase.
    const char* name;
    // Window content whose property `surface` is the popup, opened at once.
    const char* qml;
    const char* colour;
};

// A raised surface whose background vanishes with its shadow where the elevation effect
// cannot draw (the software renderer of these tests), leaving its content over the
// dimmed window: each background shows its colour once the surface is open.
TEST_F(StyleControlsTest, RaisedSurfacesDrawTheirBackgroundWithoutTheShadow)
{
    const SurfaceCase cases[] = {
        {"Dialog", "property var surface: dialog\n"
                   "Dialog { id: dialog; width: 300; height: 240; title: \"Title\"; standardButtons: Dialog.Ok\n"
                   "Component.onCompleted: open() }",
         "#2f3136"},
        {"Popup", "property var surface: popup\n"
                  "Popup { id: popup; width: 200; height: 150; modal: true; Component.onCompleted: open() }",
         "#36393e"},
        {"Menu", "property var surface: menu\n"
                 "Menu { id: menu; MenuItem { text: \"One\" } MenuItem { text: \"Two\" } Component.onCompleted: open() }",
         "#36393e"},
        {"ComboBox list", "property var surface: combo.popup\n"
                          "ComboBox { id: combo; model: [\"one\", \"two\", \"three\"]; Component.onCompleted: popup.open() }",
         "#36393e"},
        {"Drawer", "property var surface: drawer\n"
                   "Drawer { id: drawer; width: 200; height: 480; Component.onCompleted: open() }",
         "#36393e"},
    };
    for (const SurfaceCase& surface : cases) {
        StyledWindow styled(engine, surface.qml);
        ASSERT_NE(styled.window, nullptr) << surface.name << ": " << engine.errors.join('\n').toStdString();
        ASSERT_TRUE(styled.shown) << surface.name;
        auto* popup = styled.window->property("surface").value<QObject*>();
        ASSERT_NE(popup, nullptr) << surface.name;
        // `opened` turns true only when the enter transition has finished, while `visible` is true
        // from its start. A grab made earlier could catch a half-faded surface with blended
        // colours.
        ASSERT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return popup->property("opened").toBool(); })) << surface.name;
        auto* background = popup->property("background").value<QQuickItem*>();
        ASSERT_NE(background, nullptr) << surface.name;
        // Near the right edge, halfway down: the body, clear of texts and corners.
        const QPointF body = background->mapToScene(QPointF(background->width() - 6, background->height() / 2));
        const QImage image = Oru::Testing::GrabWindow(styled.window);
        ASSERT_FALSE(image.isNull());
        const qreal ratio = image.width() / styled.window->width();
        EXPECT_EQ(QColor(surface.colour), image.pixelColor((body * ratio).toPoint())) << surface.name;
    }
}

// A dialog that its buttons or its header's close button do not end the way they say.
TEST_F(StyleControlsTest, DialogIsAcceptedByOkAndRejectedByCancelAndClose)
{
    StyledWindow styled(engine, "Dialog { objectName: \"dialog\"; title: \"Delete\"; "
                                "standardButtons: Dialog.Ok | Dialog.Cancel\n"
                                "function okButton() { return standardButton(Dialog.Ok) }\n"
                                "function cancelButton() { return standardButton(Dialog.Cancel) } }");
    ASSERT_NE(styled.window, nullptr) << engine.errors.join('\n').toStdString();
    ASSERT_TRUE(styled.shown);
    auto* dialog = FindChild<QObject>(styled.window, "dialog");
    ASSERT_NE(dialog, nullptr);
    // The dialog is known only as a QObject, so the spies connect by signal name. Their counts add
    // up over the three rounds below: 1 and 0 after OK, 1 and 1 after Cancel, 1 and 2 after the
    // close button.
    QSignalSpy accepted(dialog, SIGNAL(accepted()));
    QSignalSpy rejected(dialog, SIGNAL(rejected()));

    const auto openDialog = [&] {
        QMetaObject::invokeMethod(dialog, "open");
        return Oru::Testing::RunEventLoopUntil([&] { return dialog->property("opened").toBool(); });
    };
    // An untyped QML function returns a QVariant to C++, so the result is received as one and then
    // converted. The wrapper functions in the snippet let QML resolve the Dialog.Ok and
    // Dialog.Cancel values.
    const auto standardButton = [&](const char* function) {
        QVariant item;
        QMetaObject::invokeMethod(dialog, function, Q_RETURN_ARG(QVariant, item));
        return item.value<QQuickItem*>();
    };

    ASSERT_TRUE(openDialog());
    QQuickItem* ok = standardButton("okButton");
    ASSERT_NE(ok, nullptr);
    styled.Click(ok);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(rejected.count(), 0);
    // The next round waits for `opened`, so this one must have closed completely first.
    EXPECT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return !dialog->property("visible").toBool(); }));

    ASSERT_TRUE(openDialog());
    styled.Click(standardButton("cancelButton"));
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return !dialog->property("visible").toBool(); }));

    ASSERT_TRUE(openDialog());
    QQuickItem* close = styled.Find("dialog-buttonClose");
    ASSERT_NE(close, nullptr);
    styled.Click(close);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(rejected.count(), 2);
    // Qt 5.15 leaks a little of a popup destroyed during its exit transition.
    EXPECT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return !dialog->property("visible").toBool(); }));
}

// Holding a button that never speeds up, speeds up too early, or stays fast after release.
TEST_F(StyleControlsTest, HeldSpinBoxButtonStepsByThreeAfterTheDelay)
{
    // The wide range keeps the value from reaching its upper limit while the button is held, which
    // would stop the stepping.
    StyledWindow styled(engine, "SpinBox { objectName: \"spin\"; from: 0; to: 1000; value: 0 }");
    ASSERT_NE(styled.window, nullptr) << engine.errors.join('\n').toStdString();
    ASSERT_TRUE(styled.shown);
    QObject* spin = styled.Find<QObject>("spin");
    QQuickItem* plus = styled.Find("spin-buttonPlus");
    ASSERT_NE(spin, nullptr);
    ASSERT_NE(plus, nullptr);
    ASSERT_NE(styled.Find("spin-buttonMinus"), nullptr);
    ASSERT_NE(styled.Find<QObject>("spin-valueItem"), nullptr);
    EXPECT_EQ(spin->property("stepSize").toInt(), 1);

    QElapsedTimer held;
    QTest::mousePress(styled.window, Qt::LeftButton, {}, styled.Middle(plus));
    // Started after the press, so the measured time is never longer than the real hold. The lower
    // bound of 1400 checked below therefore cannot be met by time that passed before the press.
    held.start();
    // Automatic repetition steps by one at first (checked only while the delay cannot
    // have passed, however slowly the machine runs).
    ASSERT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return spin->property("value").toInt() > 0; }));
    if (held.elapsed() < 1300) {
        EXPECT_EQ(spin->property("stepSize").toInt(), 1);
    }
    ASSERT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return spin->property("stepSize").toInt() == 3; }));
    EXPECT_GE(held.elapsed(), 1400);
    // The value at the change of step depends on timing, so later values are compared with this
    // one. From 12 the loop waits for at least 18; if it notices late and sees 21, the difference
    // is still a multiple of three.
    const int sped = spin->property("value").toInt();
    ASSERT_TRUE(Oru::Testing::RunEventLoopUntil([&] { return spin->property("value").toInt() >= sped + 6; }));
    EXPECT_EQ((spin->property("value").toInt() - sped) % 3, 0);

    QTest::mouseRelease(styled.window, Qt::LeftButton, {}, styled.Middle(plus));
    // Checked without running the event loop: the release itself must restore the step.
    EXPECT_EQ(spin->property("stepSize").toInt(), 1);
    // Read after the release, when repetition has ended. One click from 30 must then give 31; a
    // step that stayed fast would give 33.
    const int released = spin->property("value").toInt();
    styled.Click(plus);
    EXPECT_EQ(spin->property("value").toInt(), released + 1);
}

} // namespace
