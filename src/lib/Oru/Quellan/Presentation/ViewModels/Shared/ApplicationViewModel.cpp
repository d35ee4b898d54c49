// The main window's options and its busy overlay.
#include "Oru/Quellan/Presentation/ViewModels/Shared/ApplicationViewModel.h"

#include "Oru/Wy/Qml/Core/QmlContext.h"

#include <QQmlContext>

namespace Oru::Quellan::Presentation {

// Gives QML the application options and a busy state with a message. The busy state lives in this
// object, whereas option changes go straight to the options object. Each setter returns early on
// an equal value and otherwise stores before it signals, so a binding that reads again gets the
// new value.
ApplicationViewModel::ApplicationViewModel(Oru::Quellan::Domain::IApplicationOptions& options) : _options(options)
{
    if (QQmlContext* context = Oru::Wy::Qml::Core::QmlContext::Get())
        context->setContextProperty("applicationViewModel", this);
}

void ApplicationViewModel::SetBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    emit busyChanged();
}

void ApplicationViewModel::SetMessage(const QString& message)
{
    if (_busyMessage == message)
        return;
    _busyMessage = message;
    emit busyMessageChanged();
}

// Calling this while already busy just replaces the message; busyChanged is not emitted again.
void ApplicationViewModel::SetBusyOn(const QString& message)
{
    SetBusy(true);
    SetMessage(message);
}

void ApplicationViewModel::SetBusyOff()
{
    SetBusy(false);
    // Emptied so that the next SetBusy(true) without a message does not show the old one.
    SetMessage(QString());
}

void ApplicationViewModel::SetTestDriver(bool on)
{
    if (_options.IsTestDriver() == on)
        return;
    _options.SetTestDriver(on);
    emit testDriverChanged();
}

void ApplicationViewModel::SetFrameRateVisible(bool visible)
{
    if (_options.IsFrameRateVisible() == visible)
        return;
    _options.SetFrameRateVisible(visible);
    emit frameRateChanged();
}

} // namespace Oru::Quellan::Presentation
