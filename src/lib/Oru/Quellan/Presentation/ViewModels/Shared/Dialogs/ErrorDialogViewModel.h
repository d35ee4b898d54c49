// An error popup with one button that closes it.
#pragma once

#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/DangerDialogButtonViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/DialogViewModel.h"

namespace Oru::Quellan::Presentation {

class ErrorDialogViewModel : public DialogViewModel
{
    Q_OBJECT

public:
    explicit ErrorDialogViewModel(const QString& buttonText);

private:
    void OnErrorButtonClicked();

    std::shared_ptr<DangerDialogButtonViewModel> _button;
};

} // namespace Oru::Quellan::Presentation
