// The view model behind the on-screen numeric pad: its keys become key presses of the focused item.
#include "Oru/Wy/Qml/Core/NumericPadViewModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace Oru::Wy::Qml::Core {

NumericPadViewModel::NumericPadViewModel() : INumericPadViewModel(nullptr) {}

void NumericPadViewModel::onKeyPressed(int key)
{
    const QString text = QKeySequence(key).toString(QKeySequence::PortableText);
    QKeyEvent event(QEvent::KeyPress, key, ::Qt::NoModifier, text, false, 1);
    if (QObject* focus = QGuiApplication::focusObject())
        QCoreApplication::sendEvent(focus, &event);
    emit KeyPressed(text);
}

void NumericPadViewModel::OnKeyPressed(int key)
{
    onKeyPressed(key);
}

} // namespace Oru::Wy::Qml::Core
