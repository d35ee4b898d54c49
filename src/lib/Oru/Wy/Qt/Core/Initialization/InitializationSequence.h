// Start-up steps run one after another; the sequence is itself a step.
#pragma once

#include "Oru/Hsk/List.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBase.h"

#include <memory>

namespace Oru::Wy::Qt::Core {

// A step that finishes inside its Initialize() starts the next one before it returns,
// so a run of such steps completes inside the sequence's Initialize(). Sequence, steps
// and receivers belong to one thread; connections are direct and nothing is locked.
class InitializationSequence : public InitializableBase
{
    Q_OBJECT

public:
    // The logger factory is used by the constructor only.
    explicit InitializationSequence(Wy::Core::ILoggerFactory& loggerFactory);
    InitializationSequence(const Oru::Hsk::List<std::shared_ptr<IInitializable>>& items,
                           Wy::Core::ILoggerFactory& loggerFactory);

    void AddItem(const std::shared_ptr<IInitializable>& item);
    void SetItems(const Oru::Hsk::List<std::shared_ptr<IInitializable>>& items);
    int Count() const;
    // The running step's index; Count() after a complete run.
    unsigned int CurrentIndex() const;
    // Empty when the index is not below Count().
    std::shared_ptr<IInitializable> CurrentItem() const;
    void Reset();

    // Starts over from the first step. A failing step's error is emitted unchanged; an
    // exception from a step becomes a failure of its own, and nothing leaves this call.
    void Initialize() override;
    std::string ToString() const override;

signals:
    void CurrentItemChanged();

private slots:
    void OnInitializableInitialized();
    void OnInitializableFailed(const std::shared_ptr<InitializationError>& initializationError);

private:
    void InitializeCurrentItem();

    QMetaObject::Connection _initializedConnection;
    QMetaObject::Connection _failedConnection;
    unsigned int _currentIndex = 0;
    Oru::Hsk::List<std::shared_ptr<IInitializable>> _items;
    std::shared_ptr<Wy::Core::ILogger> _logger;
};

} // namespace Oru::Wy::Qt::Core
