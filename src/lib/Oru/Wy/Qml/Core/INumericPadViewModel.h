// The view model of the on-screen numeric pad, as its observers see it.
#pragma once

#include <QObject>
#include <QString>

namespace Oru::Wy::Qml::Core {

class INumericPadViewModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // The pressed key's text: the digit, "." or the key's name ("Left", "Right").
    void KeyPressed(QString key);
};

} // namespace Oru::Wy::Qml::Core
