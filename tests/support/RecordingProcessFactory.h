// A child-process factory stand-in whose processes record their starts and end when the test says.
#pragma once

#include "Oru/Hsk/Map.h"
#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Oru::Testing {

// Runs nothing. Start records the command; WaitForStarted answers `starts`;
// Execute answers what `onExecute` returns (0 without one).
class FakeProcess : public Oru::Wy::Qt::Core::IProcess
{
public:
    struct Command
    {
        QString program;
        QStringList arguments;
    };

    void SetWorkingDirectory(const QString& directory) override { workingDirectory = directory; }
    void SetProgram(const QString& program) override { _program = program; }
    void SetArguments(const QStringList& arguments) override { _arguments = arguments; }
    void StartDetached(const QString& program, const QStringList& arguments) override
    {
        detached.push_back({program, arguments});
    }
    void Start(const QString& program, const QStringList& arguments) override
    {
        started.push_back({program, arguments});
        _running = starts;
    }
    void Start(bool detachedStart) override
    {
        if (detachedStart)
            StartDetached(_program, _arguments);
        else
            Start(_program, _arguments);
    }
    int Execute(const QString& program, const QStringList& arguments, int, const std::string& input) override
    {
        executed.push_back({program, arguments});
        standardInputs.push_back(input);
        return onExecute ? onExecute(program, arguments) : 0;
    }
    void Stop() override { _running = false; }
    void Restart() override {}
    bool WaitForStarted(int) override { return starts; }
    bool WaitForFinished(int) override { return true; }
    bool IsRunning() const override { return _running; }
    void SetEnvironment(const Oru::Hsk::Map<std::string, std::string>&) override {}
    int ExitCode() override { return _exitCode; }
    QString ReadAllStandardOutput() override { return standardOutput; }
    void WriteData(const std::string& data) override { written += data; }

    // Ends the child as a real one does: Finished, then the completion event.
    // Nothing is touched after the signals, since a receiver may release this object.
    void Finish(int exitCode)
    {
        _exitCode = exitCode;
        _running = false;
        emit Finished(exitCode);
        emit Event.Emitted(this, true);
    }

    bool starts = true;
    std::function<int(const QString&, const QStringList&)> onExecute;
    QString standardOutput;
    QString workingDirectory;
    std::vector<Command> started;
    std::vector<Command> detached;
    std::vector<Command> executed;
    std::vector<std::string> standardInputs;
    std::string written;

private:
    QString _program;
    QStringList _arguments;
    bool _running = false;
    int _exitCode = 0;
};

// Keeps every process it made, with the arguments of the Create call.
class RecordingProcessFactory : public Oru::Wy::Qt::Core::IProcessFactory
{
public:
    struct Creation
    {
        Oru::Wy::Qt::Core::ProcessForwardOutputMode mode;
        QString workingDirectory;
        bool withTimeOut;
        std::shared_ptr<FakeProcess> process;
    };

    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> Create() override
    {
        return Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::None, QString(), true);
    }
    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode mode) override
    {
        return Create(mode, QString(), mode != Oru::Wy::Qt::Core::ProcessForwardOutputMode::Console);
    }
    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> Create(const QString& workingDirectory) override
    {
        return Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::None, workingDirectory, true);
    }
    std::shared_ptr<Oru::Wy::Qt::Core::IProcess> Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode mode,
                                                        const QString& workingDirectory, bool withTimeOut) override
    {
        auto process = std::make_shared<FakeProcess>();
        if (prepare)
            prepare(*process);
        created.push_back({mode, workingDirectory, withTimeOut, process});
        return process;
    }

    // Called on each new process before it is handed out.
    std::function<void(FakeProcess&)> prepare;
    std::vector<Creation> created;
};

} // namespace Oru::Testing
