// A start-up sequence's progress as read-only QML properties.
#include "Oru/Wy/Qt/Core/Initialization/InitializationSequenceViewModel.h"

namespace Oru::Wy::Qt::Core {

// Mirrors a sequence into state that QML can read: direct connections turn its success, failure
// and step changes into cached flags and texts, each update ending in the one signal that notifies
// all the properties. Progress is not cached but computed from the sequence's index and count when
// read. The shared pointer keeps the sequence alive for these reads.
InitializationSequenceViewModel::InitializationSequenceViewModel(const std::shared_ptr<InitializationSequence>& sequence)
    : _sequence(sequence)
{
    connect(_sequence.get(), &IInitializable::Initialized, this, &InitializationSequenceViewModel::OnSequenceInitialized,
            ::Qt::DirectConnection);
    connect(_sequence.get(), &IInitializable::InitializationFailed, this,
            &InitializationSequenceViewModel::OnSequenceFailed, ::Qt::DirectConnection);
    connect(_sequence.get(), &InitializationSequence::CurrentItemChanged, this,
            &InitializationSequenceViewModel::OnCurrentItemChanged, ::Qt::DirectConnection);
}

int InitializationSequenceViewModel::Progress() const
{
    // Tested before the count, so that a sequence without steps reports 100 after it has
    // succeeded, not the 0 given below to avoid dividing by zero.
    if (_initialized)
        return 100;
    const int count = _sequence->Count();
    if (count == 0)
        return 0;
    // With four steps and the third running, the index is 2 and the result 50; one of three steps
    // completed gives 33.
    return static_cast<int>(static_cast<float>(_sequence->CurrentIndex()) / static_cast<float>(count) * 100.0f);
}

bool InitializationSequenceViewModel::IsInitialized() const
{
    return _initialized;
}

bool InitializationSequenceViewModel::HasError() const
{
    return _hasError;
}

QString InitializationSequenceViewModel::ErrorMessage() const
{
    return _errorMessage;
}

QString InitializationSequenceViewModel::Message() const
{
    return _message;
}

void InitializationSequenceViewModel::OnSequenceInitialized()
{
    _initialized = true;
    emit InitializedChanged();
}

void InitializationSequenceViewModel::OnSequenceFailed(const std::shared_ptr<InitializationError>& error)
{
    _errorMessage = error ? QString::fromStdString(error->ToString()) : QString();
    _hasError = true;
    emit InitializedChanged();
}

void InitializationSequenceViewModel::OnCurrentItemChanged()
{
    const std::shared_ptr<IInitializable> item = _sequence->CurrentItem();
    _message = item ? QString::fromStdString(item->ToString()) : QString();
    _hasError = false;
    emit InitializedChanged();
}

} // namespace Oru::Wy::Qt::Core
