// A child process over QProcess: output forwarding, life-cycle log with masked passwords, bounded waits.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/ProcessForwardOutputMode.h"

#include <QProcess>

#include <memory>
#include <ostream>

namespace Oru::Wy::Qt::Core {

// Arguments reach the child as a vector, never through a shell. Every operation
// runs on the thread that created the object; the end is delivered through that
// thread's event loop, or synchronously inside the waits.
class Process : public IProcess, public std::enable_shared_from_this<Process>
{
public:
    // `passwordWords` are replaced by "********" wherever the log would show them.
    Process(Wy::Core::ILoggerFactory& loggerFactory, ProcessForwardOutputMode mode,
            const QString& workingDirectory, QStringList passwordWords = {});
    // Disconnects the handle first, so nothing is reported after destruction; the
    // deferred delete of a handle whose child still runs kills that child.
    ~Process() override;

    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void SetWorkingDirectory(const QString& directory) override;
    void SetProgram(const QString& program) override;
    void SetArguments(const QStringList& arguments) override;
    void StartDetached(const QString& program, const QStringList& arguments) override;
    void Start(const QString& program, const QStringList& arguments) override;
    void Start(bool detached) override;
    int Execute(const QString& program, const QStringList& arguments, int timeoutMs,
                const std::string& standardInput) override;
    void Stop() override;
    void Restart() override;
    bool WaitForStarted(int timeoutMs) override;
    bool WaitForFinished(int timeoutMs) override;
    bool IsRunning() const override;
    void SetEnvironment(const Oru::Hsk::Map<std::string, std::string>& variables) override;
    int ExitCode() override;
    QString ReadAllStandardOutput() override;
    void WriteData(const std::string& data) override;

private:
    void OnFinished();
    // The standard output not read yet, left readable.
    QByteArray PeekStandardOutput();
    void DisplayProcessStandardOutput();
    void DisplayProcessStandardError();
    void ForwardLines(QProcess::ProcessChannel channel, oru::logging::ILogger::Level level);
    void DisplayOutput(std::ostream& stream, const QString& line);
    void LogOutput(oru::logging::ILogger::Level level, const QString& text);
    void EmitCompleted();
    bool Logs(oru::logging::ILogger::Level level) const;
    // The file-name part of the program the handle was last started with.
    std::string Name() const;
    std::string ArgumentsAsString(const QStringList& arguments) const;
    QString HidePasswords(QString text) const;
    // Keeps a shared owner alive through an operation whose completion event may
    // release the registry's last pointer; empty when nothing shares the object.
    std::shared_ptr<Process> Keep();

    std::shared_ptr<Wy::Core::ILogger> _logger;
    QProcess* _handle;
    const ProcessForwardOutputMode _mode;
    QString _program;
    QStringList _arguments;
    const QStringList _passwordWords;
};

} // namespace Oru::Wy::Qt::Core
