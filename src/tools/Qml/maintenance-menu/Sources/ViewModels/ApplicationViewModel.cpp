// The menu's application state for QML: the options view model and a busy state.
#include "Sources/ViewModels/ApplicationViewModel.h"

namespace Oru::Maintenance::Presentation {

// The options view model becomes a child of this object, so QObject deletes it along with its
// parent.
ApplicationViewModel::ApplicationViewModel(Oru::Maintenance::Domain::IApplicationOptions& options, QObject* parent)
    : QObject(parent), _options(new ApplicationOptionsViewModel(options, this))
{
}

void ApplicationViewModel::SetBusy(bool busy)
{
    if (busy == _busy)
        return;
    _busy = busy;
    emit busyChanged();
}

void ApplicationViewModel::SetMessage(const QString& message)
{
    if (message == _busyMessage)
        return;
    _busyMessage = message;
    emit busyMessageChanged();
}

void ApplicationViewModel::SetBusyOn(const QString& message)
{
    // Busy goes first, so a busyChanged handler still reads the previous message. Calls are not
    // counted: a second SetBusyOn while busy changes only the message, and one SetBusyOff ends the
    // state.
    SetBusy(true);
    SetMessage(message);
}

void ApplicationViewModel::SetBusyOff()
{
    SetBusy(false);
    SetMessage(QString());
}

} // namespace Oru::Maintenance::Presentation
