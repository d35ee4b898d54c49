// The menu's options as QML properties with change signals.
#pragma once

#include "Sources/IApplicationOptions.h"

#include <QObject>

namespace Oru::Maintenance::Presentation {

// Main thread only; the signals reach QML bindings synchronously.
class IApplicationOptionsViewModel : public QObject, public Oru::Maintenance::Domain::IApplicationOptions
{
    Q_OBJECT
    Q_PROPERTY(double scale READ GetScale WRITE SetScale NOTIFY scaleChanged)
    Q_PROPERTY(bool isFullScreen READ IsFullScreen CONSTANT)
    Q_PROPERTY(bool isFrameLess READ IsFrameLess CONSTANT)
    Q_PROPERTY(bool isMouse READ IsMouse CONSTANT)
    Q_PROPERTY(bool isTraceTessolan READ IsTraceTessolan WRITE SetTraceTessolan NOTIFY traceTessolanChanged)
    Q_PROPERTY(bool isTestDriver READ IsTestDriver WRITE SetTestDriver NOTIFY testDriverChanged)
    Q_PROPERTY(bool isWebServer READ IsWebServer WRITE SetWebServer NOTIFY webServerChanged)
    Q_PROPERTY(bool frameRateVisible READ IsFrameRateVisible WRITE SetFrameRateVisible NOTIFY frameRateChanged)

public:
    using QObject::QObject;

signals:
    // The signals carry no value: a receiver calls the getter again, so an implementation has to
    // store the new value before it emits.
    void traceTessolanChanged();
    void testDriverChanged();
    void webServerChanged();
    // Notifies for the property `frameRateVisible`, whose name differs from the signal's; a QML
    // handler is called onFrameRateChanged.
    void frameRateChanged();
    // Scale can change while the menu runs, so it needs a signal, unlike the CONSTANT properties,
    // which bindings do not watch for changes.
    void scaleChanged();
};

} // namespace Oru::Maintenance::Presentation
