// A tile that ends the menu with its exit code; the start script runs what the code names.
#pragma once

#include "Sources/ViewModels/ToolViewModel.h"

class ExternalToolViewModel : public ToolViewModel
{
public:
    // Enabled, without parent.
    ExternalToolViewModel(QString name, QString toolTip, int icon, int exitCode);

    // Ends the event loop with the exit code; the status stays.
    void execute() override;

    int GetExitCode() const { return _exitCode; }

private:
    const int _exitCode;
};
