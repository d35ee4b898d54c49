// A dialog button: caption, enabled flag and the colour that marks its role.
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/BaseDialogButtonViewModel.h"

#include "Oru/Wy/Qml/Core/QmlContext.h"

#include <QQmlContext>

namespace Oru::Quellan::Presentation {

// Holds a button's caption and enabled state and signals real changes to either. Setting a context
// property again rebinds its name, so within one context "dialogButtonViewModel" refers to the
// button constructed last. The context does not take ownership of the button.
BaseDialogButtonViewModel::BaseDialogButtonViewModel(const QString& text, bool enabled, QObject* parent)
    : QObject(parent), _text(text), _enabled(enabled)
{
    if (QQmlContext* context = Oru::Wy::Qml::Core::QmlContext::Get())
        context->setContextProperty("dialogButtonViewModel", this);
}

void BaseDialogButtonViewModel::setText(const QString& text)
{
    if (_text == text)
        return;
    _text = text;
    emit textChanged();
}

void BaseDialogButtonViewModel::setEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    emit enabledChanged();
}

} // namespace Oru::Quellan::Presentation
