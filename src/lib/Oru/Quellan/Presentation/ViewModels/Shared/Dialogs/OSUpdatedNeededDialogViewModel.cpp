// The notice that a new operating system must be installed; its accept runs a handler.
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/OSUpdatedNeededDialogViewModel.h"

#include "Oru/Wy/Qml/Core/QmlContext.h"

#include <QQmlContext>

namespace Oru::Quellan::Presentation {

OSUpdatedNeededDialogViewModel::OSUpdatedNeededDialogViewModel()
{
    if (QQmlContext* context = Oru::Wy::Qml::Core::QmlContext::Get())
        context->setContextProperty("osUpdateNeededDialogViewModel", this);
}

void OSUpdatedNeededDialogViewModel::Show(const std::function<void()>& onAccept)
{
    _onAccept = onAccept;
    SetVisible(true);
}

void OSUpdatedNeededDialogViewModel::accept()
{
    SetVisible(false);
    if (_onAccept)
        _onAccept();
}

void OSUpdatedNeededDialogViewModel::SetVisible(bool visible)
{
    if (_visible == visible)
        return;
    _visible = visible;
    emit visibleChanged();
}

} // namespace Oru::Quellan::Presentation
