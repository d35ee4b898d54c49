// One tile of the maintenance menu as QML sees it: icon, name, status, and the click.
#pragma once

#include <QObject>
#include <QString>

// Main thread only: QML reads the properties and calls execute() there.
class IToolViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int icon READ GetIcon NOTIFY iconChanged)
    Q_PROPERTY(QString display READ GetName CONSTANT)
    Q_PROPERTY(QString status READ GetStatus NOTIFY statusChanged)
    Q_PROPERTY(QString toolTip READ GetToolTip CONSTANT)
    Q_PROPERTY(QString statusTip READ GetStatusTip NOTIFY statusTipChanged)
    Q_PROPERTY(bool enabled READ IsEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool disabled READ IsDisabled NOTIFY disabledChanged)

public:
    using QObject::QObject;

    // The tile's action, run synchronously.
    Q_INVOKABLE virtual void execute() = 0;

    virtual QString GetCategory() const = 0;
    virtual QString GetName() const = 0;
    virtual QString GetStatus() const = 0;
    virtual void SetStatus(QString&& status) = 0;
    virtual QString GetToolTip() const = 0;
    virtual QString GetStatusTip() const = 0;
    // A FontAwesome code point; 0 draws no icon.
    virtual int GetIcon() const = 0;
    virtual void SetIcon(int icon) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsDisabled() const { return !IsEnabled(); }

signals:
    void iconChanged();
    void statusChanged();
    void statusTipChanged();
    void enabledChanged();
    void disabledChanged();
    void finished();
};
