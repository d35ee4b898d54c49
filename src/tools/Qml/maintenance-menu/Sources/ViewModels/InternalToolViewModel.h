// A tile that runs an action of the menu's own.
#pragma once

#include "Sources/ViewModels/ToolViewModel.h"

#include <functional>

class InternalToolViewModel : public ToolViewModel
{
public:
    // Enabled, without parent.
    InternalToolViewModel(QString name, QString toolTip, int icon, std::function<void()> action);

    // Runs the action; an empty one throws std::bad_function_call.
    void execute() override;

private:
    std::function<void()> _action;
};
