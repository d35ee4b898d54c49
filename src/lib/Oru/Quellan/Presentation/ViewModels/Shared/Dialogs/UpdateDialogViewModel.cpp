// The question whether to update: cancel or confirm.
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/UpdateDialogViewModel.h"

namespace Oru::Quellan::Presentation {

// Puts a cancel and a confirm button in the row and turns a click on either into one signal,
// rejected or accepted, followed by closing the dialog.
UpdateDialogViewModel::UpdateDialogViewModel(const QString& confirmText, const QString& cancelText)
    : _cancel(WrapQt(new DialogButtonViewModel(cancelText, true, nullptr))),
      _confirm(WrapQt(new HighlightedDialogButtonViewModel(confirmText, true, nullptr)))
{
    SetButtons({_cancel, _confirm});
    connect(_cancel.get(), &BaseDialogButtonViewModel::clicked, this, &UpdateDialogViewModel::OnCancelButtonClicked);
    connect(_confirm.get(), &BaseDialogButtonViewModel::clicked, this,
            &UpdateDialogViewModel::OnConfirmButtonClicked);
}

void UpdateDialogViewModel::OnCancelButtonClicked()
{
    emit rejected();
    close();
}

void UpdateDialogViewModel::OnConfirmButtonClicked()
{
    // A directly connected slot has finished before close() runs, so it still finds the dialog
    // open.
    emit accepted();
    close();
}

} // namespace Oru::Quellan::Presentation
