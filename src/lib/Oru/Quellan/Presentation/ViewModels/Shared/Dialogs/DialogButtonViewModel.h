// A dialog button in the plain contrast colour.
#pragma once

#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/BaseDialogButtonViewModel.h"

namespace Oru::Quellan::Presentation {

// "#ffffff", the dark theme's contrast colour.
class DialogButtonViewModel : public BaseDialogButtonViewModel
{
    Q_OBJECT

public:
    DialogButtonViewModel(const QString& text, bool enabled = true, QObject* parent = nullptr)
        : BaseDialogButtonViewModel(text, enabled, parent)
    {
    }
    QColor color() const override { return Colors().uiContrast(); }
};

} // namespace Oru::Quellan::Presentation
