// The popup of a log extraction: its texts and buttons, and one extraction command per run.
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/ExtractLogsViewModel.h"

#include "Oru/Quellan/Infrastructure/Logs/IExtractLogsCommandFactory.h"
#include "Oru/Wy/Core/Threading/IAsyncCommand.h"
#include "Oru/Wy/Core/Threading/ITimer.h"
#include "Oru/Wy/Core/Threading/ITimerFactory.h"
#include "Oru/Wy/Qml/Core/QmlContext.h"

#include <QQmlContext>

namespace Oru::Quellan::Presentation {

namespace {

// Takes a popup through three states: busy, extracted and failed. execute() shows the busy state
// and starts the timer, whose elapsed signal runs DeferredExecute; that creates a command with a
// callback, and the callback picks OnRequestPassed or OnRequestFailed. Each state sets the busy
// flag, all three button flags and both texts, so nothing is left over from the run before.
constexpr int DeferMs = 500;

// Stores the value before emitting, so a QML binding that reads the property back on the signal
// gets the new one. An equal value returns early and notifies nobody.
template <typename T, typename Signal>
void Change(ExtractLogsViewModel& model, T& member, const T& value, Signal changed)
{
    if (member == value)
        return;
    member = value;
    emit(model.*changed)();
}

} // namespace

ExtractLogsViewModel::ExtractLogsViewModel(Oru::Quellan::Infrastructure::IExtractLogsCommandFactory& factory,
                                           Oru::Wy::Core::ITimerFactory& timers)
    : _factory(factory), _timer(timers.Create(true))
{
    // The context keeps a plain pointer and does not take ownership of the model.
    if (QQmlContext* context = Oru::Wy::Qml::Core::QmlContext::Get())
        context->setContextProperty("extractLogsViewModel", this);
    connect(_timer.get(), &Oru::Wy::Core::ITimer::elapsed, this, &ExtractLogsViewModel::DeferredExecute);
}

ExtractLogsViewModel::~ExtractLogsViewModel() = default;

void ExtractLogsViewModel::setVisible(bool visible)
{
    Change(*this, _visible, visible, &ExtractLogsViewModel::visibleChanged);
}

void ExtractLogsViewModel::setCancelVisible(bool visible)
{
    Change(*this, _cancelVisible, visible, &ExtractLogsViewModel::cancelVisibleChanged);
}

void ExtractLogsViewModel::setRetryVisible(bool visible)
{
    Change(*this, _retryVisible, visible, &ExtractLogsViewModel::retryVisibleChanged);
}

void ExtractLogsViewModel::setOkVisible(bool visible)
{
    Change(*this, _okVisible, visible, &ExtractLogsViewModel::okVisibleChanged);
}

void ExtractLogsViewModel::setBusy(bool busy)
{
    Change(*this, _busy, busy, &ExtractLogsViewModel::busyChanged);
}

void ExtractLogsViewModel::setTitle(const QString& title)
{
    Change(*this, _title, title, &ExtractLogsViewModel::titleChanged);
}

void ExtractLogsViewModel::setMessage(const QString& message)
{
    Change(*this, _message, message, &ExtractLogsViewModel::messageChanged);
}

void ExtractLogsViewModel::execute()
{
    setCancelVisible(false);
    setOkVisible(false);
    setRetryVisible(false);
    setTitle("PMX-WYN logs extraction");
    setMessage("");
    setBusy(true);
    // Shown last, once the buttons and texts of the previous run have been replaced.
    setVisible(true);
    _timer->Start(DeferMs);
}

void ExtractLogsViewModel::close()
{
    setVisible(false);
}

void ExtractLogsViewModel::DeferredExecute()
{
    auto command = _factory.Create([this](const Oru::Quellan::Domain::RequestResult& result) {
        // Any state other than Success counts as a failure and has its message shown.
        if (result.State() == Oru::Quellan::Domain::RequestState::Success)
            OnRequestPassed();
        else
            OnRequestFailed(result.Message());
    });
    // Stored before Execute, so the model already owns the command if the result arrives during
    // the call. The assignment also drops the model's hold on the previous command.
    _command = command;
    command->Execute();
}

void ExtractLogsViewModel::OnRequestPassed()
{
    // close() stops neither the timer nor the command, so the popup may be hidden by now; this
    // brings it back with the result.
    setVisible(true);
    setBusy(false);
    setCancelVisible(false);
    setOkVisible(true);
    setRetryVisible(false);
    setTitle("PMX-WYN logs extracted");
    setMessage("PMX-WYN logs have been extracted successfully.");
}

void ExtractLogsViewModel::OnRequestFailed(const std::string& reason)
{
    setVisible(true);
    setBusy(false);
    setCancelVisible(true);
    setOkVisible(false);
    setRetryVisible(true);
    setTitle("PMX-WYN logs extraction failed");
    // The reason is read as UTF-8 and gets a line of its own; an empty reason leaves that line
    // blank.
    setMessage("PMX-WYN was not able to extract the logs:\n" + QString::fromStdString(reason) + "\n");
}

} // namespace Oru::Quellan::Presentation
