// The popup of a log extraction: its texts and buttons, and one extraction command per run.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <string>

namespace Oru::Wy::Core {
class IAsyncCommand;
class ITimer;
class ITimerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Quellan::Infrastructure {
class IExtractLogsCommandFactory;
}

namespace Oru::Quellan::Presentation {

// Qt main thread only: QML, the timer and the command's result all call it there.
class ExtractLogsViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(bool cancelVisible READ cancelVisible NOTIFY cancelVisibleChanged)
    Q_PROPERTY(bool retryVisible READ retryVisible NOTIFY retryVisibleChanged)
    Q_PROPERTY(bool okVisible READ okVisible NOTIFY okVisibleChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    // Both must outlive the model. Publishes it as "extractLogsViewModel" when a QML context
    // is registered.
    ExtractLogsViewModel(Oru::Quellan::Infrastructure::IExtractLogsCommandFactory& factory,
                         Oru::Wy::Core::ITimerFactory& timers);
    ~ExtractLogsViewModel() override;

    bool visible() const { return _visible; }
    bool cancelVisible() const { return _cancelVisible; }
    bool retryVisible() const { return _retryVisible; }
    bool okVisible() const { return _okVisible; }
    bool busy() const { return _busy; }
    QString title() const { return _title; }
    QString message() const { return _message; }

    // Store and notify only on a real change.
    void setVisible(bool visible);
    void setCancelVisible(bool visible);
    void setRetryVisible(bool visible);
    void setOkVisible(bool visible);
    void setBusy(bool busy);
    void setTitle(const QString& title);
    void setMessage(const QString& message);

    // Shows the popup busy and starts an extraction 500 ms later.
    Q_INVOKABLE void execute();
    // Hides the popup; everything else stays.
    Q_INVOKABLE void close();

    // Replaces the last extraction's command by a new one and runs it.
    void DeferredExecute();
    void OnRequestPassed();
    void OnRequestFailed(const std::string& reason);

signals:
    void visibleChanged();
    void cancelVisibleChanged();
    void retryVisibleChanged();
    void okVisibleChanged();
    void busyChanged();
    void titleChanged();
    void messageChanged();

private:
    bool _visible = false;
    bool _cancelVisible = false;
    bool _retryVisible = false;
    bool _okVisible = false;
    bool _busy = false;
    QString _message;
    QString _title;
    Oru::Quellan::Infrastructure::IExtractLogsCommandFactory& _factory;
    std::shared_ptr<Oru::Wy::Core::ITimer> _timer;
    // The command of the last extraction, kept until the next one starts.
    std::shared_ptr<Oru::Wy::Core::IAsyncCommand> _command;
};

} // namespace Oru::Quellan::Presentation
