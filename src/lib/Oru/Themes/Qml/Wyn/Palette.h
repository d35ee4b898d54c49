// The theme's colours: a dark and a light table of seven theme colours, and constant named colours.
#pragma once

#include <QColor>
#include <QObject>

class QJSEngine;
class QQmlEngine;

namespace Oru::Themes::Qml::Wyn {

// The QML singleton "Palette" of "Oru.Themes.Wyn" 2.12. Switching the theme changes the
// seven theme colours at once; the named colours never change. Main thread only.
class Palette : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Theme theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(QColor uiBase READ uiBase NOTIFY uiBaseChanged)
    Q_PROPERTY(QColor grayDarker READ grayDarker NOTIFY grayDarkerChanged)
    Q_PROPERTY(QColor grayDark READ grayDark NOTIFY grayDarkChanged)
    Q_PROPERTY(QColor gray READ gray NOTIFY grayChanged)
    Q_PROPERTY(QColor grayLight READ grayLight NOTIFY grayLightChanged)
    Q_PROPERTY(QColor grayLighter READ grayLighter NOTIFY grayLighterChanged)
    Q_PROPERTY(QColor uiContrast READ uiContrast NOTIFY uiContrastChanged)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor info READ info CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor blue600 READ blue600 CONSTANT)
    Q_PROPERTY(QColor cyan600 READ cyan600 CONSTANT)
    Q_PROPERTY(QColor deepPurple500 READ deepPurple500 CONSTANT)
    Q_PROPERTY(QColor deepPurple600 READ deepPurple600 CONSTANT)
    Q_PROPERTY(QColor indigo600 READ indigo600 CONSTANT)
    Q_PROPERTY(QColor gray600 READ gray600 CONSTANT)
    Q_PROPERTY(QColor lightBlue600 READ lightBlue600 CONSTANT)
    Q_PROPERTY(QColor lightBlue400 READ lightBlue400 CONSTANT)
    Q_PROPERTY(QColor orange600 READ orange600 CONSTANT)
    Q_PROPERTY(QColor pink600 READ pink600 CONSTANT)
    Q_PROPERTY(QColor purple600 READ purple600 CONSTANT)
    Q_PROPERTY(QColor red600 READ red600 CONSTANT)
    Q_PROPERTY(QColor yellow600 READ yellow600 CONSTANT)
    Q_PROPERTY(QColor green600 READ green600 CONSTANT)
    Q_PROPERTY(QColor teal600 READ teal600 CONSTANT)
    Q_PROPERTY(QColor lightGreen500 READ lightGreen500 CONSTANT)
    Q_PROPERTY(QColor lightGreen600 READ lightGreen600 CONSTANT)
    Q_PROPERTY(QColor lime600 READ lime600 CONSTANT)
    Q_PROPERTY(QColor amber600 READ amber600 CONSTANT)
    Q_PROPERTY(QColor white READ white CONSTANT)
    Q_PROPERTY(QColor black READ black CONSTANT)

public:
    enum Theme { Light = 0, Dark = 1 };
    Q_ENUM(Theme)

    // The process-wide palette, created on the first call of either overload with the
    // application as its parent; the second is the QML singleton provider.
    static Palette* instance();
    static Palette* instance(QQmlEngine* engine, QJSEngine* scriptEngine);

    Theme theme() const;
    // Nothing happens for the current theme. Any other value is stored; Dark selects the
    // dark colours and every other value the light ones. Then the eight change signals.
    void setTheme(Theme theme);

    QColor uiBase() const;
    QColor grayDarker() const;
    QColor grayDark() const;
    QColor gray() const;
    QColor grayLight() const;
    QColor grayLighter() const;
    QColor uiContrast() const;

    QColor danger() const;
    QColor info() const;
    QColor primary() const;
    QColor success() const;
    QColor warning() const;
    QColor blue600() const;
    QColor cyan600() const;
    QColor deepPurple500() const;
    QColor deepPurple600() const;
    QColor indigo600() const;
    QColor gray600() const;
    QColor lightBlue600() const;
    QColor lightBlue400() const;
    QColor orange600() const;
    QColor pink600() const;
    QColor purple600() const;
    QColor red600() const;
    QColor yellow600() const;
    QColor green600() const;
    QColor teal600() const;
    QColor lightGreen500() const;
    QColor lightGreen600() const;
    QColor lime600() const;
    QColor amber600() const;
    QColor white() const;
    QColor black() const;

    // The red, green and blue of color at the opacity alpha (0.0 to 1.0); color's own
    // alpha is discarded.
    Q_INVOKABLE QColor rgba(const QColor& color, double alpha) const;

signals:
    void themeChanged();
    void uiBaseChanged();
    void grayDarkerChanged();
    void grayDarkChanged();
    void grayChanged();
    void grayLightChanged();
    void grayLighterChanged();
    void uiContrastChanged();

private:
    Palette();

    // A theme value other than Light or Dark is kept as it was given.
    int _theme = Dark;
};

} // namespace Oru::Themes::Qml::Wyn
