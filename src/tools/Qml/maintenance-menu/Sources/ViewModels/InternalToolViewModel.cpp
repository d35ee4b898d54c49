// A tile that runs an action of the menu's own.
#include "Sources/ViewModels/InternalToolViewModel.h"

#include <utility>

InternalToolViewModel::InternalToolViewModel(QString name, QString toolTip, int icon, std::function<void()> action)
    : ToolViewModel(std::move(name), std::move(toolTip), icon, true), _action(std::move(action))
{
}

void InternalToolViewModel::execute()
{
    _action();
}
