// A dialog button: caption, enabled flag and the colour that marks its role.
#pragma once

#include "Oru/Themes/Qml/Wyn/Palette.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <memory>

namespace Oru::Quellan::Presentation {

// Qt objects shared through std::shared_ptr are released with deleteLater.
template <typename T>
std::shared_ptr<T> WrapQt(T* object)
{
    return std::shared_ptr<T>(object, [](T* released) { released->deleteLater(); });
}

class BaseDialogButtonViewModel : public QObject
{
    Q_OBJECT
    // An empty caption hides the button in the view.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // Fixed for a button; colorChanged is never emitted.
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
    // Publishes itself as "dialogButtonViewModel" when a QML context is registered.
    BaseDialogButtonViewModel(const QString& text, bool enabled, QObject* parent);

    QString text() const { return _text; }
    bool enabled() const { return _enabled; }
    virtual QColor color() const = 0;

    void setText(const QString& text);
    void setEnabled(bool enabled);
    void enable() { setEnabled(true); }
    void disable() { setEnabled(false); }

signals:
    // Emitted by the view when the operator presses the button.
    void clicked();
    void textChanged();
    void enabledChanged();
    void colorChanged();

protected:
    const Oru::Themes::Qml::Wyn::Palette& Colors() const { return _palette; }

private:
    // Its own palette in the default (dark) theme.
    Oru::Themes::Qml::Wyn::Palette _palette{nullptr};
    QString _text;
    bool _enabled;
};

} // namespace Oru::Quellan::Presentation
