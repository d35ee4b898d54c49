// A child process over QProcess: output forwarding, life-cycle log with masked passwords, bounded waits.
#include "Oru/Wy/Qt/Core/Process/Process.h"

#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QFileInfo>
#include <QProcessEnvironment>

#include <iostream>
#include <utility>

namespace Oru::Wy::Qt::Core {

namespace {

using Level = oru::logging::ILogger::Level;

// Drives one QProcess handle: Start launches the child, the waits bound how long a caller blocks,
// and the handle's signals come back as OnFinished and as line forwarding. A finish, a failed
// start, a time-out and a detached launch all report through EmitCompleted. Since a listener of
// that event may drop the last owner, the operations that launch detached or wait hold Keep()
// meanwhile. Arguments and child output pass through HidePasswords before they are logged or
// printed.
constexpr int StopWaitMs = 30000;
// Fixed at eight characters, so the log does not show a password's length either.
const QString Mask = QStringLiteral("********");

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Decoded as UTF-8 up to the first NUL byte.
QString DecodeLine(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes.constData());
}

} // namespace

Process::Process(Wy::Core::ILoggerFactory& loggerFactory, ProcessForwardOutputMode mode,
                 const QString& workingDirectory, QStringList passwordWords)
    : _logger(loggerFactory.Create("Process")), _handle(new QProcess()), _mode(mode),
      _passwordWords(std::move(passwordWords))
{
    // An empty path leaves the handle without a directory, which Start takes as the sign to use
    // the program's own folder.
    if (!workingDirectory.isEmpty())
        _handle->setWorkingDirectory(workingDirectory);
    // Connected in every mode, because the completion event of a normal end depends on it.
    connect(_handle, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int, QProcess::ExitStatus) { OnFinished(); });
    // In the forwarding modes complete lines are consumed as they arrive, so ReadAllStandardOutput
    // returns only what is left; in mode None it finds the whole unread output.
    if (_mode != ProcessForwardOutputMode::None) {
        connect(_handle, &QProcess::readyReadStandardOutput, this, [this] { DisplayProcessStandardOutput(); });
        connect(_handle, &QProcess::readyReadStandardError, this, [this] { DisplayProcessStandardError(); });
    }
}

Process::~Process()
{
    QObject::disconnect(_handle, nullptr, this, nullptr);
    // Deferred, because the last owner may let go inside a signal the handle is still emitting,
    // and deleting the sender there would pull it away under its own call.
    _handle->deleteLater();
}

void Process::SetWorkingDirectory(const QString& directory)
{
    _handle->setWorkingDirectory(directory);
}

void Process::SetProgram(const QString& program)
{
    _program = program;
}

void Process::SetArguments(const QStringList& arguments)
{
    _arguments = arguments;
}

void Process::StartDetached(const QString& program, const QStringList& arguments)
{
    const auto keep = Keep();
    ORU_LOG_TRACE(_logger, "Start detached " << Utf8(program) << " " << ArgumentsAsString(arguments));
    // The caller's current directory and environment; a failed start is not reported.
    static_cast<void>(QProcess::startDetached(program, arguments));
    // The handle takes no part in a detached launch and will send no finish signal, so completion
    // is reported at once.
    EmitCompleted();
}

void Process::Start(const QString& program, const QStringList& arguments)
{
    // For "/opt/tool/run" this gives "/opt/tool"; a bare name such as "curl" gives the current
    // directory. The handle keeps the folder for later starts.
    if (_handle->workingDirectory().isEmpty())
        _handle->setWorkingDirectory(QFileInfo(program).absolutePath());
    // Remembered so that Restart and Start(bool) can repeat the launch without being given the
    // program again.
    _program = program;
    _arguments = arguments;
    ORU_LOG_DEBUG(_logger, "Start " << Utf8(_program) << " " << ArgumentsAsString(_arguments)
                                    << " (Working directory =" << Utf8(_handle->workingDirectory()) << ")");
    // Errors show in WaitForStarted.
    _handle->start(_program, _arguments, QIODevice::ReadWrite);
}

void Process::Start(bool detached)
{
    if (detached)
        StartDetached(_program, _arguments);
    else
        Start(_program, _arguments);
}

// Returns -2 if the child did not start, -1 if it timed out or crashed, and its exit code
// otherwise. The limit applies to each wait separately: with 5000 the call can block for about 10
// seconds. A child that times out is not killed here.
int Process::Execute(const QString& program, const QStringList& arguments, int timeoutMs,
                     const std::string& standardInput)
{
    const auto keep = Keep();
    Start(program, arguments);
    if (!WaitForStarted(timeoutMs))
        return -2;
    if (!standardInput.empty())
        WriteData(standardInput);
    // Closed once the text is written, so a child that reads its input to the end
    // (`curl -K -`, a script reading standard input) goes on instead of waiting.
    _handle->closeWriteChannel();
    if (!WaitForFinished(timeoutMs))
        return -1;
    return ExitCode();
}

// Kills instead of asking, so the child gets no chance to clean up. The kill is only a request;
// the bounded wait sees the actual end and delivers the finish signal. A process that is not
// running raises no completion event.
void Process::Stop()
{
    const auto keep = Keep();
    if (!IsRunning()) {
        ORU_LOG_DEBUG(_logger, Name() << " already stopped");
        return;
    }
    ORU_LOG_DEBUG(_logger, "Stopping " << Name() << "...");
    _handle->kill();
    if (WaitForFinished(StopWaitMs))
        ORU_LOG_DEBUG(_logger, Name() << " stopped");
    else
        ORU_LOG_WARNING(_logger, Name() << " NOT stopped!!!");
}

void Process::Restart()
{
    // Stop can raise the completion event of the old run; without this pointer a listener could
    // destroy the object before Start is reached.
    const auto keep = Keep();
    ORU_LOG_DEBUG(_logger, "Restart process " << Name());
    Stop();
    Start(_program, _arguments);
}

bool Process::WaitForStarted(int timeoutMs)
{
    const auto keep = Keep();
    if (_handle->waitForStarted(timeoutMs))
        return true;
    ORU_LOG_WARNING(_logger, "Process has not started after " << timeoutMs << "ms");
    // QProcess sends no finish signal for a child that failed to start, so listeners would
    // otherwise never hear of the end.
    EmitCompleted();
    return false;
}

bool Process::WaitForFinished(int timeoutMs)
{
    // QProcess reports false when there is nothing to wait for, which would look like a time-out;
    // a child already ended or never started counts as finished.
    if (!IsRunning())
        return true;
    const auto keep = Keep();
    // The end notification is delivered inside this wait.
    if (_handle->waitForFinished(timeoutMs))
        return true;
    ORU_LOG_WARNING(_logger, "Process has timeout after " << timeoutMs << "ms");
    // Ends the operation for listeners, not the child: it runs on, and its later end goes through
    // OnFinished and raises completion again.
    EmitCompleted();
    return false;
}

bool Process::IsRunning() const
{
    // A child still starting counts as running.
    return _handle->state() != QProcess::NotRunning;
}

void Process::SetEnvironment(const Oru::Hsk::Map<std::string, std::string>& variables)
{
    // Starts from the parent's environment, so entries add to it or override it by name. Each call
    // builds the set anew, dropping the entries of an earlier call; a child already running is not
    // affected.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    variables.ForEach([&environment](const std::pair<std::string, std::string>& entry) {
        environment.insert(QString::fromStdString(entry.first), QString::fromStdString(entry.second));
    });
    _handle->setProcessEnvironment(environment);
}

int Process::ExitCode()
{
    // QProcess gives no valid exit code after a crash, so -1 stands in; a child that exits with 3
    // gives 3.
    return _handle->exitStatus() == QProcess::CrashExit ? -1 : _handle->exitCode();
}

QString Process::ReadAllStandardOutput()
{
    return DecodeLine(_handle->readAllStandardOutput());
}

void Process::WriteData(const std::string& data)
{
    // Writes up to the first NUL byte, as the data goes in as a C string.
    _handle->write(data.c_str());
}

void Process::OnFinished()
{
    // The output is peeked at, so that the caller can still read it.
    ORU_LOG_TRACE(_logger, "Process finished with code " << ExitCode() << " and output "
                                                         << Utf8(HidePasswords(QString::fromUtf8(
                                                                PeekStandardOutput()))));
    emit Finished(ExitCode());
    // Comes last, as a listener may release the object and no Keep() is held here; Finished
    // listeners get the exit code first.
    EmitCompleted();
}

QByteArray Process::PeekStandardOutput()
{
    // Peek and bytesAvailable act on the current channel, which forwarding may have left at
    // standard error.
    _handle->setReadChannel(QProcess::StandardOutput);
    return _handle->peek(_handle->bytesAvailable());
}

void Process::DisplayProcessStandardOutput()
{
    ForwardLines(QProcess::StandardOutput, Level::Info);
}

void Process::DisplayProcessStandardError()
{
    ForwardLines(QProcess::StandardError, Level::Warning);
}

void Process::ForwardLines(QProcess::ProcessChannel channel, Level level)
{
    // A last piece without a line end is never forwarded.
    _handle->setReadChannel(channel);
    // One signal may bring several lines or part of one: from "a\nb\nc" this forwards "a" and "b"
    // and leaves "c" until its line end arrives.
    while (_handle->canReadLine()) {
        const QString line = DecodeLine(_handle->readLine());
        if (_mode == ProcessForwardOutputMode::Log)
            LogOutput(level, line);
        else
            DisplayOutput(std::cout, line);
    }
}

void Process::DisplayOutput(std::ostream& stream, const QString& line)
{
    // No line end is added, because readLine keeps the one the child wrote.
    stream << "[" << Name() << "] " << Utf8(HidePasswords(line));
    stream.flush();
}

void Process::LogOutput(Level level, const QString& text)
{
    // Spares the masking and formatting of lines the logger would drop.
    if (!Logs(level))
        return;
    QString withoutLineFeeds = text;
    withoutLineFeeds.remove(QLatin1Char('\n'));
    ORU_LOG(_logger, level, "[" << Name() << "] " << Utf8(HidePasswords(withoutLineFeeds)));
}

void Process::EmitCompleted()
{
    emit Event.Emitted(this, true);
}

bool Process::Logs(Level level) const
{
    // Without a logger nothing counts as logged; otherwise `level` passes if its number is at
    // least the logger's own.
    return _logger && static_cast<int>(_logger->GetLevel()) <= static_cast<int>(level);
}

std::string Process::Name() const
{
    return Utf8(QFileInfo(_handle->program()).fileName());
}

std::string Process::ArgumentsAsString(const QStringList& arguments) const
{
    // Joined before masking, so a password word containing a space is also found across two
    // arguments. The child still gets the separate list.
    return Utf8(HidePasswords(arguments.join(QLatin1Char(' '))));
}

// Works on its own copy, so the caller's text stays unmasked. With the word "s3cret", "-p s3cret"
// becomes "-p ********", while "S3cret" stays as it is.
QString Process::HidePasswords(QString text) const
{
    for (const QString& word : _passwordWords) {
        // An empty word would match between every two characters.
        if (!word.isEmpty())
            text.replace(word, Mask, ::Qt::CaseSensitive);
    }
    return text;
}

std::shared_ptr<Process> Process::Keep()
{
    // Unlike shared_from_this, this gives an empty pointer instead of throwing when no shared_ptr
    // owns the object.
    return weak_from_this().lock();
}

} // namespace Oru::Wy::Qt::Core
