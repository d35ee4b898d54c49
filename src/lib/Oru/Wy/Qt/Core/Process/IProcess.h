// The interface of a child process that reports its end by signal and completion event.
#pragma once

#include "Oru/Hsk/Map.h"
#include "Oru/Wy/Core/Threading/IAsync.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <string>

namespace Oru::Wy::Qt::Core {

// Belongs to the thread that created it; the waits block that thread.
class IProcess : public QObject, public virtual Wy::Core::IAsync
{
    Q_OBJECT

public:
    virtual void SetWorkingDirectory(const QString& directory) = 0;
    virtual void SetProgram(const QString& program) = 0;
    virtual void SetArguments(const QStringList& arguments) = 0;
    virtual void StartDetached(const QString& program, const QStringList& arguments) = 0;
    virtual void Start(const QString& program, const QStringList& arguments) = 0;
    // With the stored program and arguments.
    virtual void Start(bool detached) = 0;
    // The exit code; -2 when the child did not start, -1 after a time-out or a crash.
    // The child's standard input is closed after `standardInput` (empty too) is written.
    virtual int Execute(const QString& program, const QStringList& arguments, int timeoutMs,
                        const std::string& standardInput) = 0;
    virtual void Stop() = 0;
    virtual void Restart() = 0;
    virtual bool WaitForStarted(int timeoutMs) = 0;
    virtual bool WaitForFinished(int timeoutMs) = 0;
    virtual bool IsRunning() const = 0;
    virtual void SetEnvironment(const Oru::Hsk::Map<std::string, std::string>& variables) = 0;
    // -1 when the child ended by a crash.
    virtual int ExitCode() = 0;
    virtual QString ReadAllStandardOutput() = 0;
    virtual void WriteData(const std::string& data) = 0;

signals:
    void Finished(int exitCode);
};

} // namespace Oru::Wy::Qt::Core
