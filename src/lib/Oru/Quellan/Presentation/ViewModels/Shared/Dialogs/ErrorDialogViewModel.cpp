// An error popup with one button that closes it.
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/ErrorDialogViewModel.h"

namespace Oru::Quellan::Presentation {

ErrorDialogViewModel::ErrorDialogViewModel(const QString& buttonText)
    : _button(WrapQt(new DangerDialogButtonViewModel(buttonText, true, nullptr)))
{
    SetButtons({_button});
    connect(_button.get(), &BaseDialogButtonViewModel::clicked, this, &ErrorDialogViewModel::OnErrorButtonClicked);
}

void ErrorDialogViewModel::OnErrorButtonClicked()
{
    close();
}

} // namespace Oru::Quellan::Presentation
