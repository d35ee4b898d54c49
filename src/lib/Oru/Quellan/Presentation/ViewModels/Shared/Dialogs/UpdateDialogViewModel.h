// The question whether to update: cancel or confirm.
#pragma once

#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/DialogButtonViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/DialogViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/HighlightedDialogButtonViewModel.h"

namespace Oru::Quellan::Presentation {

class UpdateDialogViewModel : public DialogViewModel
{
    Q_OBJECT

public:
    // The row is cancel, then confirm.
    UpdateDialogViewModel(const QString& confirmText, const QString& cancelText);

signals:
    // Each before the dialog hides.
    void accepted();
    void rejected();

private:
    void OnCancelButtonClicked();
    void OnConfirmButtonClicked();

    std::shared_ptr<DialogButtonViewModel> _cancel;
    std::shared_ptr<HighlightedDialogButtonViewModel> _confirm;
};

} // namespace Oru::Quellan::Presentation
