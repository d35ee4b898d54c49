// The theme's entry point and its colours attached to each styled QML object as "Wyn".
#pragma once

#include <QColor>
#include <QObject>
#include <qqml.h>

namespace Oru::Themes::Qml::Wyn {

// The attached object of the QML type "Wyn" of "Oru.Themes.Wyn" 2.12: background,
// foreground and accent of one object, read as Wyn.background or control.Wyn.accent.
// The defaults are the palette's colours when the object is created; they do not
// follow later theme changes by themselves. Main thread only.
class Style : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY backgroundChanged)
    Q_PROPERTY(QColor foreground READ foreground WRITE setForeground NOTIFY foregroundChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY accentChanged)

public:
    explicit Style(QObject* parent);

    // Turns the theme on; called once, before the first QML file is loaded: registers
    // the theme's resources, the QML types of "Oru.Themes.Wyn" 2.12 and the fonts, makes
    // Roboto the application font and selects the Controls 2 style ":/qml-theme/imports/Wyn".
    // A font file that cannot be added is reported as a warning and skipped.
    static void initialize();

    // The attached object of object, with object as its parent.
    static Style* qmlAttachedProperties(QObject* object);

    QColor background() const;
    QColor foreground() const;
    QColor accent() const;
    // Each setter given the value already held does nothing.
    void setBackground(const QColor& background);
    void setForeground(const QColor& foreground);
    void setAccent(const QColor& accent);

signals:
    void backgroundChanged();
    void foregroundChanged();
    void accentChanged();

private:
    QColor _background;
    QColor _foreground;
    QColor _accent;
};

} // namespace Oru::Themes::Qml::Wyn

QML_DECLARE_TYPEINFO(Oru::Themes::Qml::Wyn::Style, QML_HAS_ATTACHED_PROPERTIES)
