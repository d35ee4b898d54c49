// A dialog button in the danger colour.
#pragma once

#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/BaseDialogButtonViewModel.h"

namespace Oru::Quellan::Presentation {

// "#e53935", the danger colour (red 600).
class DangerDialogButtonViewModel : public BaseDialogButtonViewModel
{
    Q_OBJECT

public:
    DangerDialogButtonViewModel(const QString& text, bool enabled = true, QObject* parent = nullptr)
        : BaseDialogButtonViewModel(text, enabled, parent)
    {
    }
    QColor color() const override { return Colors().danger(); }
};

} // namespace Oru::Quellan::Presentation
