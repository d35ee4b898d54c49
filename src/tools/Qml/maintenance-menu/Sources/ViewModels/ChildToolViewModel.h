// A tile that runs a child program with one argument and waits for it.
#pragma once

#include "Sources/ViewModels/ToolViewModel.h"

namespace Oru::Wy::Qt::Core {
class IProcessFactory;
} // namespace Oru::Wy::Qt::Core

class ChildToolViewModel : public ToolViewModel
{
public:
    // Enabled, without parent. `processes` must outlive the tile; `timeout` in milliseconds.
    ChildToolViewModel(Oru::Wy::Qt::Core::IProcessFactory& processes, QString name, QString toolTip, int icon,
                       QString program, QString argument, int timeout);

    // Runs the program (no shell) and blocks until it ends or the time-out passes. A crash
    // shows "Error " and the exit code (-1); a child still running at the time-out is
    // killed and the status stays, as after a normal end.
    void execute() override;

private:
    Oru::Wy::Qt::Core::IProcessFactory& _processes;
    const QString _program;
    const QString _argument;
    const int _timeout;
};
