// The data of one tile: name, tool tip, status, icon and enabled flag; the action is the kind's.
#pragma once

#include "Sources/ViewModels/IToolViewModel.h"

#include <string>

// Main thread only.
class ToolViewModel : public IToolViewModel
{
    Q_OBJECT

public:
    // Category, status and status tip start empty.
    ToolViewModel(QString name, QString toolTip, int icon, bool enabled, QObject* parent = nullptr);

    // The uncreatable QML type "ToolViewModel".
    static void RegisterType();
    // The variable's value; empty when it is not set.
    static std::string GetEnv(const std::string& name);

    QString GetCategory() const override { return _category; }
    QString GetName() const override { return _name; }
    QString GetStatus() const override { return _status; }
    // A different text signals statusChanged, then statusTipChanged.
    void SetStatus(QString&& status) override;
    // The name when the tool tip is empty.
    QString GetToolTip() const override;
    QString GetStatusTip() const override { return _statusTip; }
    int GetIcon() const override { return _icon; }
    // Signals only a change.
    void SetIcon(int icon) override;
    bool IsEnabled() const override { return _enabled; }
    // A change signals enabledChanged, then disabledChanged.
    void SetEnabled(bool enabled) override;
    bool IsDisabled() const override { return !_enabled; }

private:
    QString _category;
    QString _name;
    QString _toolTip;
    QString _status;
    QString _statusTip;
    int _icon;
    bool _enabled;
};
