// Start-up steps run one after another; the sequence is itself a step.
#include "Oru/Wy/Qt/Core/Initialization/InitializationSequence.h"

#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <exception>

namespace Oru::Wy::Qt::Core {

// Runs the steps in list order by chaining signals: InitializeCurrentItem() connects to the step
// at _currentIndex and starts it, the step's success advances the index and calls
// InitializeCurrentItem() again, and running past the end emits the sequence's own Initialized().
// A failure ends the chain until Initialize() starts it anew. The two stored connections tie the
// sequence to one step at a time.
InitializationSequence::InitializationSequence(Wy::Core::ILoggerFactory& loggerFactory)
    : InitializationSequence({}, loggerFactory)
{
}

InitializationSequence::InitializationSequence(const Oru::Hsk::List<std::shared_ptr<IInitializable>>& items,
                                               Wy::Core::ILoggerFactory& loggerFactory)
    : _items(items), _logger(loggerFactory.Create("InitializationSequence"))
{
}

void InitializationSequence::AddItem(const std::shared_ptr<IInitializable>& item)
{
    _items.push_back(item);
}

void InitializationSequence::SetItems(const Oru::Hsk::List<std::shared_ptr<IInitializable>>& items)
{
    if (&items != &_items)
        _items = items;
}

int InitializationSequence::Count() const
{
    return static_cast<int>(_items.size());
}

unsigned int InitializationSequence::CurrentIndex() const
{
    return _currentIndex;
}

std::shared_ptr<IInitializable> InitializationSequence::CurrentItem() const
{
    // After a complete run the index equals the number of steps, so an index past the end is a
    // normal state here.
    if (_currentIndex >= _items.size())
        return nullptr;
    return _items[_currentIndex];
}

void InitializationSequence::Reset()
{
    _currentIndex = 0;
}

void InitializationSequence::Initialize()
{
    Reset();
    InitializeCurrentItem();
}

std::string InitializationSequence::ToString() const
{
    return "InitializationSequence";
}

void InitializationSequence::InitializeCurrentItem()
{
    // The step that ran before can no longer reach the sequence.
    disconnect(_initializedConnection);
    disconnect(_failedConnection);
    try {
        // Three succeeding steps take the index through 0, 1 and 2 to 3, where the run ends. An
        // empty sequence arrives here at once and succeeds.
        if (_currentIndex >= _items.size()) {
            emit Initialized();
            return;
        }
        // Kept for this call: a receiver may replace the steps meanwhile.
        const std::shared_ptr<IInitializable> item = _items[_currentIndex];
        // Both connections are made before the step starts, because a step may emit inside its
        // Initialize() and that signal would otherwise be missed.
        _initializedConnection = connect(item.get(), &IInitializable::Initialized, this,
                                         &InitializationSequence::OnInitializableInitialized, ::Qt::DirectConnection);
        _failedConnection = connect(item.get(), &IInitializable::InitializationFailed, this,
                                    &InitializationSequence::OnInitializableFailed, ::Qt::DirectConnection);
        // Emitted before the step runs, so that a receiver reading CurrentItem() finds the step
        // about to start.
        emit CurrentItemChanged();
        item->Initialize();
    } catch (...) {
        // When steps finish synchronously these calls nest; the innermost one catches a step's
        // exception, and the outer ones return normally without reporting it again.
        ORU_LOG_ERROR(_logger, "Unhandled except occurred during initialization sequence");
        if (_logger)
            Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
        emit InitializationFailed(
            std::make_shared<InitializationError>("Unhandled exception occurred during initialization"));
    }
}

void InitializationSequence::OnInitializableInitialized()
{
    // Fetched before the index moves on, so that the log names the step that has just finished.
    const std::shared_ptr<IInitializable> item = _items[_currentIndex];
    ORU_LOG_DEBUG(_logger, item->ToString() << " step succeeded");
    // InitializeCurrentItem() picks its step by the index, so the index must advance first or the
    // same step would run again.
    ++_currentIndex;
    InitializeCurrentItem();
}

void InitializationSequence::OnInitializableFailed(const std::shared_ptr<InitializationError>& initializationError)
{
    const std::shared_ptr<IInitializable> item = _items[_currentIndex];
    ORU_LOG_DEBUG(_logger, item->ToString() << " step failed. " << initializationError->ToString());
    // The index is left alone, so CurrentItem() still gives the failed step to receivers of this
    // signal.
    emit InitializationFailed(initializationError);
}

} // namespace Oru::Wy::Qt::Core
