// The main window's options and its busy overlay.
#pragma once

#include "Oru/Quellan/Domain/IApplicationOptions.h"

#include <QObject>
#include <QString>

namespace Oru::Quellan::Presentation {

// The option values are read from the options at each access. Main thread only.
class ApplicationViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double scale READ GetScale CONSTANT)
    Q_PROPERTY(QString busyMessage READ GetBusyMessage NOTIFY busyMessageChanged)
    Q_PROPERTY(bool busy READ IsBusy NOTIFY busyChanged)
    Q_PROPERTY(bool isFullScreen READ IsFullScreen CONSTANT)
    Q_PROPERTY(bool isFrameLess READ IsFrameLess CONSTANT)
    Q_PROPERTY(bool isMouse READ IsMouse CONSTANT)
    Q_PROPERTY(bool isTestDriver READ IsTestDriver WRITE SetTestDriver NOTIFY testDriverChanged)
    Q_PROPERTY(bool frameRateVisible READ IsFrameRateVisible WRITE SetFrameRateVisible NOTIFY frameRateChanged)

public:
    // `options` must outlive the object. Publishes itself as "applicationViewModel" when a
    // QML context is registered.
    explicit ApplicationViewModel(Oru::Quellan::Domain::IApplicationOptions& options);

    double GetScale() const { return _options.GetScale(); }
    bool IsFullScreen() const { return _options.IsFullScreen(); }
    bool IsFrameLess() const { return _options.IsFrameLess(); }
    bool IsMouse() const { return _options.IsMouse(); }
    bool IsTestDriver() const { return _options.IsTestDriver(); }
    bool IsFrameRateVisible() const { return _options.IsFrameRateVisible(); }

    bool IsBusy() const { return _busy; }
    QString GetBusyMessage() const { return _busyMessage; }

    void SetBusy(bool busy);
    void SetMessage(const QString& message);
    void SetBusyOn(const QString& message);
    void SetBusyOff();
    // Changes the options, and signals, only when the value differs from theirs.
    void SetTestDriver(bool on);
    void SetFrameRateVisible(bool visible);

signals:
    void busyChanged();
    void busyMessageChanged();
    void testDriverChanged();
    void frameRateChanged();

private:
    Oru::Quellan::Domain::IApplicationOptions& _options;
    bool _busy = false;
    QString _busyMessage;
};

} // namespace Oru::Quellan::Presentation
