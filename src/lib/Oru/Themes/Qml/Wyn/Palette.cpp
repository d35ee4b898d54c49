// The theme's colours: a dark and a light table of seven theme colours, and constant named colours.
#include "Oru/Themes/Qml/Wyn/Palette.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

namespace Oru::Themes::Qml::Wyn {

namespace {

// The seven theme colours, in the order of the properties.
struct ThemeColors
{
    // The two tables below are initialised by position, so moving a field here without moving its
    // values there would silently swap colours.
    QColor uiBase;
    QColor grayDarker;
    QColor grayDark;
    QColor gray;
    QColor grayLight;
    QColor grayLighter;
    QColor uiContrast;
};

const ThemeColors DarkColors{QColor(0x16, 0x17, 0x19), QColor(0x1e, 0x21, 0x24), QColor(0x2f, 0x31, 0x36),
                             QColor(0x36, 0x39, 0x3e), QColor(0x42, 0x46, 0x4d), QColor(0x69, 0x70, 0x78),
                             QColor(0xff, 0xff, 0xff)};
// In both tables the brightness rises from uiBase to grayLighter, so the gray names give a rank
// within a theme, not an absolute shade: grayDarker is nearly black in the dark table and a pale
// gray here. Only uiContrast turns round, from white to a dark gray.
const ThemeColors LightColors{QColor(0xa1, 0xa2, 0xa3), QColor(0xcc, 0xcd, 0xcd), QColor(0xd4, 0xd4, 0xd5),
                              QColor(0xe4, 0xe5, 0xe5), QColor(0xeb, 0xec, 0xec), QColor(0xf5, 0xf5, 0xf5),
                              QColor(0x42, 0x42, 0x42)};

// Looked up on each call from the stored number, so the getters keep no colours of their own that
// a theme switch would have to refresh.
const ThemeColors& ColorsOf(int theme)
{
    return theme == Palette::Dark ? DarkColors : LightColors;
}

} // namespace

Palette::Palette() = default;

Palette* Palette::instance()
{
    // One object for the whole process: owned by the application, not by the engine
    // that asked first, so that a later engine still gets a living object.
    static QPointer<Palette> palette;
    // The QPointer turns null when the application deletes its child, so a call after that builds
    // a new palette instead of returning a dangling pointer.
    if (!palette) {
        palette = new Palette;
        // The application object should exist by now; before that instance() is null and the
        // palette gets no parent to delete it.
        palette->setParent(QCoreApplication::instance());
        // By default an engine owns the object that a singleton provider returns and deletes it
        // along with itself; this mark prevents that.
        QQmlEngine::setObjectOwnership(palette, QQmlEngine::CppOwnership);
    }
    return palette;
}

// Both arguments are ignored, so every engine shares one palette and a theme switch reaches all of
// them.
Palette* Palette::instance(QQmlEngine*, QJSEngine*)
{
    return instance();
}

Palette::Theme Palette::theme() const
{
    return static_cast<Theme>(_theme);
}

void Palette::setTheme(Theme theme)
{
    if (theme == _theme) {
        return;
    }
    // Stored before the first signal, so a handler of any of the signals already reads the new
    // value and the new colours.
    _theme = theme;
    emit themeChanged();
    // A QML binding is evaluated again only on the signal of a property it read, so each theme
    // colour needs its own signal here; a colour added to the tables needs one too.
    emit uiBaseChanged();
    emit grayDarkerChanged();
    emit grayDarkChanged();
    emit grayChanged();
    emit grayLightChanged();
    emit grayLighterChanged();
    emit uiContrastChanged();
}

QColor Palette::uiBase() const { return ColorsOf(_theme).uiBase; }
QColor Palette::grayDarker() const { return ColorsOf(_theme).grayDarker; }
QColor Palette::grayDark() const { return ColorsOf(_theme).grayDark; }
QColor Palette::gray() const { return ColorsOf(_theme).gray; }
QColor Palette::grayLight() const { return ColorsOf(_theme).grayLight; }
QColor Palette::grayLighter() const { return ColorsOf(_theme).grayLighter; }
QColor Palette::uiContrast() const { return ColorsOf(_theme).uiContrast; }

// These five are aliases: a change to red600 also changes danger. They are declared CONSTANT and
// have no change signal, so they must not depend on the theme.
QColor Palette::danger() const { return red600(); }
QColor Palette::info() const { return cyan600(); }
QColor Palette::primary() const { return lightBlue600(); }
QColor Palette::success() const { return green600(); }
QColor Palette::warning() const { return orange600(); }
QColor Palette::blue600() const { return QColor(0x1e, 0x88, 0xe5); }
QColor Palette::cyan600() const { return QColor(0x00, 0xac, 0xc1); }
QColor Palette::deepPurple500() const { return QColor(0x67, 0x3a, 0xb7); }
QColor Palette::deepPurple600() const { return QColor(0x5e, 0x35, 0xb1); }
QColor Palette::indigo600() const { return QColor(0x39, 0x49, 0xab); }
QColor Palette::gray600() const { return QColor(0x75, 0x75, 0x75); }
QColor Palette::lightBlue600() const { return QColor(0x03, 0x9b, 0xe5); }
QColor Palette::lightBlue400() const { return QColor(0x29, 0xb6, 0xf6); }
QColor Palette::orange600() const { return QColor(0xfb, 0x8c, 0x00); }
QColor Palette::pink600() const { return QColor(0xd8, 0x1b, 0x60); }
QColor Palette::purple600() const { return QColor(0x8e, 0x24, 0xaa); }
QColor Palette::red600() const { return QColor(0xe5, 0x39, 0x35); }
QColor Palette::yellow600() const { return QColor(0xfd, 0xd8, 0x35); }
QColor Palette::green600() const { return QColor(0x43, 0xa0, 0x47); }
QColor Palette::teal600() const { return QColor(0x00, 0x89, 0x7b); }
QColor Palette::lightGreen500() const { return QColor(0x8b, 0xc3, 0x4a); }
QColor Palette::lightGreen600() const { return QColor(0x7c, 0xb3, 0x42); }
QColor Palette::lime600() const { return QColor(0xc0, 0xca, 0x33); }
QColor Palette::amber600() const { return QColor(0xff, 0xb3, 0x00); }
QColor Palette::white() const { return QColor(0xff, 0xff, 0xff); }
QColor Palette::black() const { return QColor(0x00, 0x00, 0x00); }

QColor Palette::rgba(const QColor& color, double alpha) const
{
    QColor result = color.toRgb();
    // The alpha is replaced, not multiplied: a colour at 0.5 with alpha 0.2 ends at 0.2, not 0.1.
    // The work is done on a copy, so the caller's colour stays as it was.
    result.setAlphaF(alpha);
    return result;
}

} // namespace Oru::Themes::Qml::Wyn
