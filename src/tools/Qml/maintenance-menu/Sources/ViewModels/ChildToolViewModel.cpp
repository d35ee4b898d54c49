// A tile that runs a child program with one argument and waits for it.
#include "Sources/ViewModels/ChildToolViewModel.h"

#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

#include <utility>

ChildToolViewModel::ChildToolViewModel(Oru::Wy::Qt::Core::IProcessFactory& processes, QString name, QString toolTip,
                                       int icon, QString program, QString argument, int timeout)
    : ToolViewModel(std::move(name), std::move(toolTip), icon, true), _processes(processes),
      _program(std::move(program)), _argument(std::move(argument)), _timeout(timeout)
{
}

void ChildToolViewModel::execute()
{
    const auto process = _processes.Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::None);
    // The argument is passed as a list of one, so spaces in it do not split it.
    process->Start(_program, {_argument});
    // On a time-out the child is stopped and the method returns before ExitCode(), which would
    // have no finished run to report on.
    if (!process->WaitForFinished(_timeout)) {
        process->Stop();
        return;
    }
    // IProcess gives -1 for a crash.
    const int exitCode = process->ExitCode();
    // Only -1 changes the status: an exit code of 1 shows nothing. An earlier "Error -1" also
    // stays after a later normal end, since nothing here clears it.
    if (exitCode == -1)
        SetStatus(QString(QStringLiteral("Error ") + QString::number(exitCode)));
}
