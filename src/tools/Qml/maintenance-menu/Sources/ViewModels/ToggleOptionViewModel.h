// A tile that shows an ON/OFF state with one icon for each.
#pragma once

#include "Sources/ViewModels/ToolViewModel.h"

#include "Oru/Icons/Qt/FontAwesome.h"

#include <utility>

// A class template: it cannot carry Q_OBJECT, so it adds no signal, slot or property.
template <Oru::Icons::Qt::FontAwesome::Type IconOn, Oru::Icons::Qt::FontAwesome::Type IconOff>
class ToggleOptionViewModel : public ToolViewModel
{
protected:
    // Starts with the OFF icon and no status.
    ToggleOptionViewModel(QString name, QString toolTip, bool enabled, QObject* parent)
        : ToolViewModel(std::move(name), std::move(toolTip), IconOff, enabled, parent)
    {
    }

    // The icon, then the status "ON" or "OFF".
    void ShowState(bool on)
    {
        SetIcon(on ? IconOn : IconOff);
        SetStatus(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    }
};
