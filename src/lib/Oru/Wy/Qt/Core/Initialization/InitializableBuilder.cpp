// Collects start-up steps and builds them into a sequence.
#include "Oru/Wy/Qt/Core/Initialization/InitializableBuilder.h"

#include "Oru/Wy/Qt/Core/Initialization/InitializationSequence.h"

namespace Oru::Wy::Qt::Core {

// Steps gather in call order until Build() hands a copy of the list to a new
// InitializationSequence, so one builder can assemble several independent sequences in turn.
InitializableBuilder::InitializableBuilder(Wy::Core::ILoggerFactory& loggerFactory) : _loggerFactory(loggerFactory) {}

IInitializableBuilder& InitializableBuilder::WithInitializable(const std::shared_ptr<IInitializable>& initializable)
{
    _items.push_back(initializable);
    return *this;
}

std::shared_ptr<IInitializable> InitializableBuilder::Build()
{
    auto sequence = std::make_shared<InitializationSequence>(_items, _loggerFactory);
    // The sequence already holds its own copy, so clearing here takes nothing from it.
    _items.clear();
    return sequence;
}

} // namespace Oru::Wy::Qt::Core
