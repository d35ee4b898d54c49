// The data of one tile: name, tool tip, status, icon and enabled flag; the action is the kind's.
#include "Sources/ViewModels/ToolViewModel.h"

#include "Sources/ViewModels/ViewModelTypes.h"

#include <cstdlib>
#include <utility>

// Holds one tile's texts, icon and enabled flag and tells listeners when they change. Each setter
// compares first, stores second and signals last. A handler that reads the property back therefore
// sees the new value, and setting an equal value does nothing.
ToolViewModel::ToolViewModel(QString name, QString toolTip, int icon, bool enabled, QObject* parent)
    : IToolViewModel(parent), _name(std::move(name)), _toolTip(std::move(toolTip)), _icon(icon), _enabled(enabled)
{
}

void ToolViewModel::RegisterType()
{
    Oru::Maintenance::Presentation::RegisterViewModelType<ToolViewModel>("ToolViewModel");
}

std::string ToolViewModel::GetEnv(const std::string& name)
{
    // getenv gives null for an unset variable, and a std::string must not be built from null. A
    // caller cannot tell unset from set but empty.
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::string(value) : std::string();
}

void ToolViewModel::SetStatus(QString&& status)
{
    if (status == _status)
        return;
    _status = std::move(status);
    emit statusChanged();
    emit statusTipChanged();
}

QString ToolViewModel::GetToolTip() const
{
    return _toolTip.isEmpty() ? _name : _toolTip;
}

void ToolViewModel::SetIcon(int icon)
{
    if (icon == _icon)
        return;
    _icon = icon;
    emit iconChanged();
}

void ToolViewModel::SetEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    // Both properties derive from the one flag, so each needs its signal.
    emit enabledChanged();
    emit disabledChanged();
}
