// The content of a modal popup: title, text, busy flag, a row of buttons and visibility.
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/DialogViewModel.h"

#include "Oru/Wy/Qml/Core/QmlContext.h"

#include <QQmlContext>

namespace Oru::Quellan::Presentation {

// Keeps the state of one popup and signals the view when a value really changes. show and close
// drive the texts and visibility together, while the busy flag and the buttons are set separately
// and carry over from one showing to the next.
DialogViewModel::DialogViewModel()
{
    if (QQmlContext* context = Oru::Wy::Qml::Core::QmlContext::Get())
        context->setContextProperty("dialogViewModel", this);
}

void DialogViewModel::setTitle(const QString& title)
{
    if (_title == title)
        return;
    _title = title;
    emit titleChanged();
}

void DialogViewModel::setText(const QString& text)
{
    if (_text == text)
        return;
    _text = text;
    emit textChanged();
}

void DialogViewModel::setLoading(bool loading)
{
    if (_loading == loading)
        return;
    _loading = loading;
    emit loadingChanged();
}

void DialogViewModel::SetButtons(const Oru::Hsk::List<std::shared_ptr<BaseDialogButtonViewModel>>& buttons)
{
    // Replaces the whole row; an empty list leaves the dialog without buttons.
    _buttons.Clear();
    for (const auto& button : buttons)
        _buttons.Append(button);
}

void DialogViewModel::show(QString title, QString text)
{
    // The texts are set before visibility so that a view reacting to visibleChanged already finds
    // them. On an open dialog, show("A", "C") after show("A", "B") emits textChanged alone.
    setTitle(title);
    setText(text);
    if (_visible)
        return;
    _visible = true;
    emit visibleChanged();
}

void DialogViewModel::close()
{
    // Texts set in advance on a hidden dialog survive a call to close.
    if (!_visible)
        return;
    setTitle(QString());
    setText(QString());
    _visible = false;
    emit visibleChanged();
}

} // namespace Oru::Quellan::Presentation
