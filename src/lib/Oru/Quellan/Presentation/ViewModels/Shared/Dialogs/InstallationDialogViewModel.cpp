// The installation progress popup: busy while connecting and updating, then start or close.
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/InstallationDialogViewModel.h"

#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QCoreApplication>

namespace Oru::Quellan::Presentation {

// Changes a dialog's button row as an update proceeds: cancel while busy, then start or close once
// the service reports Success. All three buttons are made and connected here, so OnUpdateSuccess
// only has to choose which one goes into the row. Cancel and close both end in the Cancel signal,
// while start leaves the event loop.
InstallationDialogViewModel::InstallationDialogViewModel(Oru::Quellan::Domain::IVersions& versions,
                                                         Oru::Quellan::Domain::IApplicationUpdateService& service,
                                                         Oru::Wy::Core::ILoggerFactory& loggerFactory)
    : _versions(versions),
      _service(service),
      _start(WrapQt(new HighlightedDialogButtonViewModel(QString("Start ") + "PMX-WYN", true, nullptr))),
      _cancel(WrapQt(new DangerDialogButtonViewModel("Cancel", true, nullptr))),
      _close(WrapQt(new DangerDialogButtonViewModel("Close", true, nullptr))),
      _logger(loggerFactory.Create("InstallationDialog"))
{
    SetButtons({_cancel});
    setLoading(true);
    connect(&_service, &Oru::Quellan::Domain::IApplicationUpdateService::Success, this,
            &InstallationDialogViewModel::OnUpdateSuccess);
    connect(_start.get(), &BaseDialogButtonViewModel::clicked, this, &InstallationDialogViewModel::StartApplication);
    // Signal connected to signal: a click emits Cancel directly, and whoever listens decides what
    // follows.
    connect(_cancel.get(), &BaseDialogButtonViewModel::clicked, this, &InstallationDialogViewModel::Cancel);
    connect(_close.get(), &BaseDialogButtonViewModel::clicked, this, &InstallationDialogViewModel::Cancel);
}

void InstallationDialogViewModel::OnUpdateSuccess()
{
    setTitle("Redize Zovar update");
    setLoading(false);
    if (IsStartApplicationAvailable()) {
        setText("Redize Zovar was updated successfully.");
        SetButtons({_start});
    } else {
        setText("Failed to update Redize Zovar.");
        SetButtons({_close});
    }
}

bool InstallationDialogViewModel::IsStartApplicationAvailable()
{
    return _versions.InstalledAppVersion() != Oru::Wy::Core::Version::Zero();
}

void InstallationDialogViewModel::StartApplication()
{
    ORU_LOG_DEBUG(_logger, "Starting Application");
    // exit() only tells the event loop to leave and then returns here; the 1 becomes the result of
    // exec().
    QCoreApplication::exit(1);
}

void InstallationDialogViewModel::hideButton()
{
    // All three are emptied, not just the one in the row, because OnUpdateSuccess may still swap
    // in another.
    _start->setText(QString());
    _cancel->setText(QString());
    _close->setText(QString());
}

} // namespace Oru::Quellan::Presentation
