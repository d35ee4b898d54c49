// The installation progress popup: busy while connecting and updating, then start or close.
#pragma once

#include "Oru/Quellan/Domain/IApplicationUpdateService.h"
#include "Oru/Quellan/Domain/IVersions.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/DangerDialogButtonViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/DialogViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/HighlightedDialogButtonViewModel.h"
#include "Oru/Wy/Core/Logging/ILogger.h"

namespace Oru::Quellan::Presentation {

class InstallationDialogViewModel : public DialogViewModel
{
    Q_OBJECT

public:
    // Busy, with only the cancel button. Both references must outlive the dialog.
    InstallationDialogViewModel(Oru::Quellan::Domain::IVersions& versions,
                                Oru::Quellan::Domain::IApplicationUpdateService& service,
                                Oru::Wy::Core::ILoggerFactory& loggerFactory);

    // The panel application is installed (its version is not 0.0.0.0).
    bool IsStartApplicationAvailable();
    // Ends the event loop with exit code 1, the start of the panel application.
    void StartApplication();
    // Empties every caption, for good, so that the dialog shows no button.
    void hideButton();

public slots:
    // No longer busy; offers the start button, or the close button when nothing is installed.
    void OnUpdateSuccess();

signals:
    // The cancel or the close button was pressed.
    void Cancel();

private:
    Oru::Quellan::Domain::IVersions& _versions;
    Oru::Quellan::Domain::IApplicationUpdateService& _service;
    std::shared_ptr<HighlightedDialogButtonViewModel> _start;
    std::shared_ptr<DangerDialogButtonViewModel> _cancel;
    std::shared_ptr<DangerDialogButtonViewModel> _close;
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
};

} // namespace Oru::Quellan::Presentation
