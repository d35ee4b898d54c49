// A start-up sequence's progress as read-only QML properties.
#pragma once

#include "Oru/Wy/Qt/Core/Initialization/InitializationSequence.h"

#include <QObject>
#include <QString>

#include <memory>

namespace Oru::Wy::Qt::Core {

// Does not start the sequence. Main thread only; the sequence's signals arrive directly.
class InitializationSequenceViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int progress READ Progress NOTIFY InitializedChanged)
    Q_PROPERTY(bool initialized READ IsInitialized NOTIFY InitializedChanged)
    Q_PROPERTY(bool hasError READ HasError NOTIFY InitializedChanged)
    Q_PROPERTY(QString errorMessage READ ErrorMessage NOTIFY InitializedChanged)
    Q_PROPERTY(QString message READ Message NOTIFY InitializedChanged)

public:
    explicit InitializationSequenceViewModel(const std::shared_ptr<InitializationSequence>& sequence);

    // The share of completed steps in percent, truncated; 100 once the sequence has succeeded.
    int Progress() const;
    // Never cleared once the sequence has succeeded.
    bool IsInitialized() const;
    // Set by a failure, cleared when the next step starts.
    bool HasError() const;
    // The last failure's text; kept when a new step starts.
    QString ErrorMessage() const;
    // The name of the step that started last.
    QString Message() const;

signals:
    void InitializedChanged();

private slots:
    void OnSequenceInitialized();
    void OnSequenceFailed(const std::shared_ptr<InitializationError>& error);
    void OnCurrentItemChanged();

private:
    std::shared_ptr<InitializationSequence> _sequence;
    bool _initialized = false;
    bool _hasError = false;
    QString _errorMessage;
    QString _message;
};

} // namespace Oru::Wy::Qt::Core
