// A tile that ends the menu with its exit code; the start script runs what the code names.
#include "Sources/ViewModels/ExternalToolViewModel.h"

#include <QCoreApplication>

#include <utility>

ExternalToolViewModel::ExternalToolViewModel(QString name, QString toolTip, int icon, int exitCode)
    : ToolViewModel(std::move(name), std::move(toolTip), icon, true), _exitCode(exitCode)
{
}

void ExternalToolViewModel::execute()
{
    QCoreApplication::exit(_exitCode);
}
