// The palette, the typography and the attached colours in QML, and what the theme's
// initialisation leaves behind.
#include "Oru/Themes/Qml/Wyn/Palette.h"
#include "Oru/Themes/Qml/Wyn/Style.h"
#include "Oru/Themes/Qml/Wyn/Typography.h"

#include "support/QmlTesting.h"
#include "support/QmlTheme.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QQuickStyle>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Outside any namespace: the macros declare the resource's functions where they are used.
static void RemoveThemeFonts()
{
    Q_CLEANUP_RESOURCE(WynFonts);
}

static void RestoreThemeFonts()
{
    Q_INIT_RESOURCE(WynFonts);
}

using namespace Oru::Themes::Qml::Wyn;
using Oru::Testing::QtMessageRecorder;
using Oru::Testing::RecordingEngine;

namespace {

const QByteArray Imports = "import QtQuick 2.12\nimport Oru.Themes.Wyn 2.12\n";

class ThemeTest : public ::testing::Test
{
protected:
    void SetUp() override { Oru::Testing::UseIconsAndTheme(); }
    void TearDown() override { Palette::instance()->setTheme(Palette::Dark); }

    // The value of a QML expression on the module "Oru.Themes.Wyn".
    QVariant Evaluate(const QByteArray& expression)
    {
        auto object = engine.Create(Imports + "QtObject { property var value: " + expression + " }");
        EXPECT_TRUE(object) << engine.errors.join('\n').toStdString();
        return object ? object->property("value") : QVariant();
    }

    // The names of the palette's change signals, in the order they come.
    void RecordSignals()
    {
        Palette* palette = Palette::instance();
        const std::pair<void (Palette::*)(), const char*> changes[] = {
            {&Palette::themeChanged, "themeChanged"},       {&Palette::uiBaseChanged, "uiBaseChanged"},
            {&Palette::grayDarkerChanged, "grayDarkerChanged"}, {&Palette::grayDarkChanged, "grayDarkChanged"},
            {&Palette::grayChanged, "grayChanged"},         {&Palette::grayLightChanged, "grayLightChanged"},
            {&Palette::grayLighterChanged, "grayLighterChanged"}, {&Palette::uiContrastChanged, "uiContrastChanged"},
        };
        for (const auto& [change, name] : changes) {
            connections.push_back(
                QObject::connect(palette, change, [this, name = std::string(name)] { emitted.push_back(name); }));
        }
    }

    ~ThemeTest() override
    {
        for (const auto& connection : connections)
            QObject::disconnect(connection);
    }

    RecordingEngine engine;
    std::vector<QMetaObject::Connection> connections;
    std::vector<std::string> emitted;
};

// A wrong colour in either table, a signal missing or out of order, or a binding that
// does not follow the switch.
TEST_F(ThemeTest, SwitchingToLightChangesTheThemeColoursAndBindingsFollow)
{
    auto object = engine.Create(Imports + "QtObject { property color base: Palette.uiBase; "
                                          "function useLight() { Palette.theme = Palette.Light } }");
    ASSERT_TRUE(object) << engine.errors.join('\n').toStdString();
    EXPECT_EQ(Palette::instance()->theme(), Palette::Dark);
    EXPECT_EQ(object->property("base").value<QColor>(), QColor("#161719"));

    RecordSignals();
    QMetaObject::invokeMethod(object.get(), "useLight");
    EXPECT_EQ(Palette::instance()->theme(), Palette::Light);
    EXPECT_EQ(object->property("base").value<QColor>(), QColor("#a1a2a3"));
    const std::vector<std::string> expected{"themeChanged",    "uiBaseChanged",   "grayDarkerChanged",
                                            "grayDarkChanged", "grayChanged",     "grayLightChanged",
                                            "grayLighterChanged", "uiContrastChanged"};
    EXPECT_EQ(emitted, expected);

    emitted.clear();
    QMetaObject::invokeMethod(object.get(), "useLight");
    EXPECT_TRUE(emitted.empty());
}

struct ThemeColours
{
    const char* property;
    const char* dark;
    const char* light;
};

// A theme colour swapped or mistyped in one of the two tables.
TEST_F(ThemeTest, ThemeColoursOfBothTables)
{
    const ThemeColours cases[] = {
        {"uiBase", "#161719", "#a1a2a3"},     {"grayDarker", "#1e2124", "#cccdcd"}, {"grayDark", "#2f3136", "#d4d4d5"},
        {"gray", "#36393e", "#e4e5e5"},       {"grayLight", "#42464d", "#ebecec"},  {"grayLighter", "#697078", "#f5f5f5"},
        {"uiContrast", "#ffffff", "#424242"},
    };
    for (const auto& [property, dark, light] : cases) {
        EXPECT_EQ(Palette::instance()->property(property).value<QColor>(), QColor(dark)) << property;
    }
    Palette::instance()->setTheme(Palette::Light);
    for (const auto& [property, dark, light] : cases) {
        EXPECT_EQ(Palette::instance()->property(property).value<QColor>(), QColor(light)) << property;
    }
}

// A theme value other than Light or Dark rejected, or given the dark colours.
TEST_F(ThemeTest, UnknownThemeIsStoredWithTheLightColours)
{
    Palette::instance()->setTheme(static_cast<Palette::Theme>(7));
    EXPECT_EQ(static_cast<int>(Palette::instance()->theme()), 7);
    EXPECT_EQ(Palette::instance()->uiBase(), QColor("#a1a2a3"));
    EXPECT_EQ(Palette::instance()->uiContrast(), QColor("#424242"));
}

// An opacity multiplied with the colour's own, or a colour that loses its red, green or blue.
TEST_F(ThemeTest, RgbaSetsTheGivenOpacity)
{
    const QColor half = Evaluate("Palette.rgba(Palette.primary, 0.5)").value<QColor>();
    EXPECT_EQ(half.rgb(), QColor("#039be5").rgb());
    EXPECT_NEAR(half.alphaF(), 0.5, 0.001);
    const QColor fromTransparent = Evaluate("Palette.rgba(Qt.rgba(1, 0, 0, 0.2), 0.5)").value<QColor>();
    EXPECT_EQ(fromTransparent.rgb(), QColor(Qt::red).rgb());
    EXPECT_NEAR(fromTransparent.alphaF(), 0.5, 0.001);
}

// A named colour that is not the one QML code asks for.
TEST_F(ThemeTest, NamedColours)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Palette.danger", "#e53935"},  {"Palette.info", "#00acc1"},    {"Palette.primary", "#039be5"},
        {"Palette.success", "#43a047"}, {"Palette.warning", "#fb8c00"}, {"Palette.lightBlue400", "#29b6f6"},
        {"Palette.blue600", "#1e88e5"}, {"Palette.amber600", "#ffb300"}, {"Palette.black", "#000000"},
    };
    for (const auto& [expression, colour] : cases) {
        EXPECT_EQ(Evaluate(expression).value<QColor>(), QColor(colour)) << expression;
    }
}

// Sizes or families that QML reads wrong, or an application font that does not resolve
// to the compiled-in Roboto (or the mono family to the renamed file).
TEST_F(ThemeTest, TypographyAndTheApplicationFont)
{
    EXPECT_EQ(Evaluate("Typography.medium").toInt(), 14);
    EXPECT_EQ(Evaluate("Typography.tiny").toInt(), 10);
    EXPECT_EQ(Evaluate("Typography.larger").toInt(), 18);
    EXPECT_EQ(Evaluate("Typography.family").toString(), QStringLiteral("Roboto"));
    EXPECT_EQ(Evaluate("Typography.monospaceFamily").toString(), QStringLiteral("RobotoMono"));
    EXPECT_EQ(QGuiApplication::font().family(), QStringLiteral("Roboto"));
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("Roboto"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("RobotoMono"))).family(), QStringLiteral("RobotoMono"));
    QFont boldMono(QStringLiteral("RobotoMono"));
    boldMono.setBold(true);
    EXPECT_EQ(QFontInfo(boldMono).family(), QStringLiteral("RobotoMono"));
    EXPECT_TRUE(QFontInfo(boldMono).bold());
}

// "Wyn" creatable as an object, or failing with another text.
TEST_F(ThemeTest, WynCannotBeCreated)
{
    auto object = engine.Create(Imports + "Wyn { }");
    EXPECT_FALSE(object);
    ASSERT_FALSE(engine.errors.isEmpty());
    EXPECT_TRUE(engine.errors.join('\n').contains(QStringLiteral("Wyn is an attached property")))
        << engine.errors.join('\n').toStdString();
}

// Attached defaults taken from the wrong palette colours, or following a later switch by themselves.
TEST_F(ThemeTest, AttachedDefaultsAreCopiedAtCreation)
{
    Palette::instance()->setTheme(Palette::Light);
    auto item = engine.Create(Imports + "Item { property color background: Wyn.background; "
                                        "property color foreground: Wyn.foreground; property color accent: Wyn.accent }");
    ASSERT_TRUE(item) << engine.errors.join('\n').toStdString();
    EXPECT_EQ(item->property("background").value<QColor>(), QColor("#424242"));
    EXPECT_EQ(item->property("foreground").value<QColor>(), QColor("#424242"));
    EXPECT_EQ(item->property("accent").value<QColor>(), QColor("#039be5"));

    Palette::instance()->setTheme(Palette::Dark);
    EXPECT_EQ(item->property("background").value<QColor>(), QColor("#424242"));
    auto* style = qobject_cast<Style*>(qmlAttachedPropertiesObject<Style>(item.get(), false));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->parent(), item.get());
    EXPECT_EQ(style->background(), QColor("#424242"));
}

// A setter that signals although nothing changed, or does not signal a change.
TEST_F(ThemeTest, AttachedSettersSignalOnlyChanges)
{
    QObject owner;
    Style style(&owner);
    int changes = 0;
    QObject::connect(&style, &Style::accentChanged, [&] { ++changes; });
    style.setAccent(Palette::instance()->primary());
    EXPECT_EQ(changes, 0);
    style.setAccent(QColor("#123456"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(style.accent(), QColor("#123456"));
    style.setAccent(QColor("#123456"));
    EXPECT_EQ(changes, 1);
}

// A singleton deleted with the first engine, leaving a later engine a dead object.
TEST_F(ThemeTest, SingletonsOutliveTheEngineThatAskedFirst)
{
    QObject* palette = nullptr;
    QObject* typography = nullptr;
    {
        RecordingEngine first;
        auto object = first.Create(Imports + "QtObject { property QtObject palette: Palette; "
                                             "property QtObject typography: Typography }");
        ASSERT_TRUE(object) << first.errors.join('\n').toStdString();
        palette = object->property("palette").value<QObject*>();
        typography = object->property("typography").value<QObject*>();
    }
    EXPECT_EQ(palette, Palette::instance());
    auto object = engine.Create(Imports + "QtObject { property QtObject palette: Palette; "
                                          "property QtObject typography: Typography; property int medium: Typography.medium }");
    ASSERT_TRUE(object) << engine.errors.join('\n').toStdString();
    EXPECT_EQ(object->property("palette").value<QObject*>(), palette);
    EXPECT_EQ(object->property("typography").value<QObject*>(), typography);
    EXPECT_EQ(object->property("medium").toInt(), 14);
}

// The style not selected, or a font that cannot be added stopping the initialisation or
// going unreported.
TEST_F(ThemeTest, FontsThatCannotBeAddedAreReportedAndSkipped)
{
    EXPECT_EQ(QQuickStyle::path() + QQuickStyle::name(), QStringLiteral(":/qml-theme/imports/Wyn"));

    const QString failure = QStringLiteral("Failed to add application font: ");
    {
        // Roboto is installed on the system too: only the warnings show that the
        // compiled-in files were added.
        QtMessageRecorder recorder;
        Style::initialize();
        EXPECT_TRUE(recorder.DefaultWarnings().filter(failure).isEmpty()) << recorder.Messages().join('\n').toStdString();
    }

    // Without the compiled-in font folder every file fails.
    RemoveThemeFonts();
    QtMessageRecorder recorder;
    Style::initialize();
    RestoreThemeFonts();
    const QStringList expected{
        "Roboto-ThinItalic.ttf",     "Roboto-Thin.ttf",         "Roboto-Regular.ttf",       "Roboto-MediumItalic.ttf",
        "Roboto-Medium.ttf",         "Roboto-Light.ttf",        "Roboto-Italic.ttf",        "Roboto-BoldItalic.ttf",
        "Roboto-Bold.ttf",           "Roboto-BlackItalic.ttf",  "Roboto-Black.ttf",         "RobotoMono-ThinItalic.ttf",
        "RobotoMono-Thin.ttf",       "RobotoMono-Regular.ttf",  "RobotoMono-MediumItalic.ttf", "RobotoMono-Medium.ttf",
        "RobotoMono-Light.ttf",      "RobotoMono-Italic.ttf",   "RobotoMono-BoldItalic.ttf", "RobotoMono-Bold.ttf",
    };
    QStringList warnings;
    for (const QString& file : expected)
        warnings << failure + file;
    // Qt adds its own warning when the style is selected again after Controls were loaded.
    EXPECT_EQ(recorder.DefaultWarnings().filter(failure), warnings);
    // The rest of the initialisation still ran.
    EXPECT_EQ(QGuiApplication::font().family(), QStringLiteral("Roboto"));
    EXPECT_EQ(Evaluate("Typography.medium").toInt(), 14);
    EXPECT_EQ(QQuickStyle::name(), QStringLiteral("Wyn"));
}

} // namespace
