// A tile that runs a panel device command and then shows what the command left.
#pragma once

#include "Sources/ViewModels/ToolViewModel.h"

#include <memory>
#include <utility>

// A class template: it cannot carry Q_OBJECT, so it adds no signal, slot or property.
template <typename T>
class CommandToolViewModel : public ToolViewModel
{
public:
    using ToolViewModel::SetStatus;

    // Runs the command when there is one, then SetStatus().
    void execute() override
    {
        if (_command)
            _command->Execute();
        SetStatus();
    }

    // Shows the command's state; by default nothing.
    virtual void SetStatus() {}

protected:
    CommandToolViewModel(QString name, QString toolTip, int icon, bool enabled, QObject* parent,
                         std::shared_ptr<T> command)
        : ToolViewModel(std::move(name), std::move(toolTip), icon, enabled, parent), _command(std::move(command))
    {
    }

    std::shared_ptr<T> _command;
};
