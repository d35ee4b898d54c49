// Short child programs that the menu runs to their end: service scripts and process checks.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace Oru::Wy::Qt::Core {
class IProcessFactory;
} // namespace Oru::Wy::Qt::Core

// Runs `program` with `arguments` (no shell) until it ends, its output not forwarded. The
// exit code; -2 when it did not start, -1 when it crashed or outlived `timeoutMs` (a
// negative time-out waits as long as it runs), in which case it is killed.
// Main thread; blocks it meanwhile.
int RunChildProgram(Oru::Wy::Qt::Core::IProcessFactory& processes, const QString& program,
                    const QStringList& arguments, int timeoutMs = -1);

// Whether `pidof` finds a process of that name; false too when pidof cannot run.
bool IsProcessRunning(Oru::Wy::Qt::Core::IProcessFactory& processes, const std::string& name);
