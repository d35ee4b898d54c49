// The theme's entry point and its colours attached to each styled QML object as "Wyn".
#include "Oru/Themes/Qml/Wyn/Style.h"

#include "Oru/Themes/Qml/Wyn/Palette.h"
#include "Oru/Themes/Qml/Wyn/Typography.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QStringList>

// Q_INIT_RESOURCE declares the resources' initialisers in the namespace it is used in,
// so it runs in the global one.
static void InitThemeResources()
{
    // Resources linked in from a static library may not register themselves, and these calls make
    // sure they do. Each argument has to match the name its resource collection was compiled
    // under.
    Q_INIT_RESOURCE(WynStyle);
    Q_INIT_RESOURCE(WynFonts);
}

namespace Oru::Themes::Qml::Wyn {

namespace {

// All types are registered under this one name and version, so a single QML import brings in Wyn,
// Palette and Typography together.
const char* const ModuleName = "Oru.Themes.Wyn";
constexpr int ModuleMajorVersion = 2;
constexpr int ModuleMinorVersion = 12;

// Both paths lie inside the compiled resources and resolve only after EnsureThemeResources. The
// file names are appended directly, hence the closing slash.
const QString FontFolder = QStringLiteral(":/qml-theme/fonts/");
const QString StylePath = QStringLiteral(":/qml-theme/imports/Wyn");

// The LightItalic styles of the font folder are not loaded.
const QStringList FontFiles{
    QStringLiteral("Roboto-ThinItalic.ttf"),     QStringLiteral("Roboto-Thin.ttf"),
    QStringLiteral("Roboto-Regular.ttf"),        QStringLiteral("Roboto-MediumItalic.ttf"),
    QStringLiteral("Roboto-Medium.ttf"),         QStringLiteral("Roboto-Light.ttf"),
    QStringLiteral("Roboto-Italic.ttf"),         QStringLiteral("Roboto-BoldItalic.ttf"),
    QStringLiteral("Roboto-Bold.ttf"),           QStringLiteral("Roboto-BlackItalic.ttf"),
    QStringLiteral("Roboto-Black.ttf"),          QStringLiteral("RobotoMono-ThinItalic.ttf"),
    QStringLiteral("RobotoMono-Thin.ttf"),       QStringLiteral("RobotoMono-Regular.ttf"),
    QStringLiteral("RobotoMono-MediumItalic.ttf"), QStringLiteral("RobotoMono-Medium.ttf"),
    QStringLiteral("RobotoMono-Light.ttf"),      QStringLiteral("RobotoMono-Italic.ttf"),
    QStringLiteral("RobotoMono-BoldItalic.ttf"), QStringLiteral("RobotoMono-Bold.ttf"),
};

void EnsureThemeResources()
{
    // The plain flag makes repeated calls harmless but is not synchronised, so the calls have to
    // come from one thread.
    static bool registered = false;
    if (!registered) {
        InitThemeResources();
        registered = true;
    }
}

void InitializePalette()
{
    // The cast picks the overload with two arguments; the bare name would be ambiguous.
    qmlRegisterSingletonType<Palette>(ModuleName, ModuleMajorVersion, ModuleMinorVersion, "Palette",
                                      static_cast<Palette* (*)(QQmlEngine*, QJSEngine*)>(&Palette::instance));
}

void InitializeTypography()
{
    for (const QString& file : FontFiles) {
        // A negative id means the font was not loaded. The loop goes on, so a missing file costs
        // one face and a warning, not the start of the program.
        if (QFontDatabase::addApplicationFont(FontFolder + file) < 0) {
            qWarning("Failed to add application font: %s", qUtf8Printable(file));
        }
    }
    // Set after the fonts are added, so that the family name can be matched to them.
    QGuiApplication::setFont(QFont(QStringLiteral("Roboto")));
    qmlRegisterSingletonType<Typography>(ModuleName, ModuleMajorVersion, ModuleMinorVersion, "Typography",
                                         &Typography::instance);
}

} // namespace

// The colours are copied once, here: a later theme switch does not alter an existing object, whose
// values change only through the setters. The accent starts as lightBlue600, #039be5.
Style::Style(QObject* parent)
    : QObject(parent)
    , _background(Palette::instance()->uiContrast())
    , _foreground(Palette::instance()->uiContrast())
    , _accent(Palette::instance()->primary())
{
}

// Call it once the QGuiApplication exists, since fonts are added, and before any QML that uses Qt
// Quick Controls is loaded, since the style cannot be changed after that. The resources come first
// because the fonts and the style are read from them.
void Style::initialize()
{
    EnsureThemeResources();
    qmlRegisterUncreatableType<Style>(ModuleName, ModuleMajorVersion, ModuleMinorVersion, "Wyn",
                                      QStringLiteral("Wyn is an attached property"));
    InitializePalette();
    InitializeTypography();
    QQuickStyle::setStyle(StylePath);
}

// The new object is a child of the one it is attached to and is deleted with it. It takes nothing
// from the styles of parent items.
Style* Style::qmlAttachedProperties(QObject* object)
{
    return new Style(object);
}

QColor Style::background() const
{
    return _background;
}

QColor Style::foreground() const
{
    return _foreground;
}

QColor Style::accent() const
{
    return _accent;
}

void Style::setBackground(const QColor& background)
{
    if (background == _background) {
        return;
    }
    // Stored before the signal, so that a handler reads the new colour; the other two setters keep
    // the same order.
    _background = background;
    emit backgroundChanged();
}

void Style::setForeground(const QColor& foreground)
{
    if (foreground == _foreground) {
        return;
    }
    _foreground = foreground;
    emit foregroundChanged();
}

void Style::setAccent(const QColor& accent)
{
    // The comparison includes alpha, so the same red, green and blue at another opacity counts as
    // a change and is signalled.
    if (accent == _accent) {
        return;
    }
    _accent = accent;
    emit accentChanged();
}

} // namespace Oru::Themes::Qml::Wyn
