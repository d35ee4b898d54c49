// The menu's application state for QML: the options view model and a busy state.
#pragma once

#include "Sources/ViewModels/ApplicationOptionsViewModel.h"

#include <QObject>
#include <QString>

namespace Oru::Maintenance::Presentation {

// Main thread only.
class ApplicationViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Oru::Maintenance::Presentation::ApplicationOptionsViewModel* options READ GetOptions CONSTANT)
    Q_PROPERTY(bool busy READ IsBusy NOTIFY busyChanged)
    Q_PROPERTY(QString busyMessage READ GetBusyMessage NOTIFY busyMessageChanged)

public:
    // Makes the options view model over `options` (not owned, must outlive this) as a child.
    ApplicationViewModel(Oru::Maintenance::Domain::IApplicationOptions& options, QObject* parent);

    ApplicationOptionsViewModel* GetOptions() const { return _options; }
    bool IsBusy() const { return _busy; }
    QString GetBusyMessage() const { return _busyMessage; }
    // The setters store and signal only a value that differs.
    void SetBusy(bool busy);
    void SetMessage(const QString& message);
    void SetBusyOn(const QString& message);
    void SetBusyOff();

signals:
    void busyChanged();
    void busyMessageChanged();

private:
    ApplicationOptionsViewModel* const _options;
    bool _busy = false;
    QString _busyMessage;
};

} // namespace Oru::Maintenance::Presentation
