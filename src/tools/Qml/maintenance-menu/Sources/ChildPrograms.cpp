// Short child programs that the menu runs to their end: service scripts and process checks.
#include "Sources/ChildPrograms.h"

#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

int RunChildProgram(Oru::Wy::Qt::Core::IProcessFactory& processes, const QString& program,
                    const QStringList& arguments, int timeoutMs)
{
    const auto process = processes.Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::None);
    const int result = process->Execute(program, arguments, timeoutMs, std::string());
    if (process->IsRunning())
        process->Stop();
    return result;
}

bool IsProcessRunning(Oru::Wy::Qt::Core::IProcessFactory& processes, const std::string& name)
{
    return RunChildProgram(processes, QStringLiteral("pidof"), {QString::fromStdString(name)}) == 0;
}
