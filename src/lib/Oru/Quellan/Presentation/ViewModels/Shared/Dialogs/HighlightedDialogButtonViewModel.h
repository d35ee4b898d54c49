// A dialog button in the highlight colour, for the confirming choice.
#pragma once

#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/BaseDialogButtonViewModel.h"

namespace Oru::Quellan::Presentation {

// "#1e88e5", blue 600.
class HighlightedDialogButtonViewModel : public BaseDialogButtonViewModel
{
    Q_OBJECT

public:
    HighlightedDialogButtonViewModel(const QString& text, bool enabled = true, QObject* parent = nullptr)
        : BaseDialogButtonViewModel(text, enabled, parent)
    {
    }
    QColor color() const override { return Colors().blue600(); }
};

} // namespace Oru::Quellan::Presentation
