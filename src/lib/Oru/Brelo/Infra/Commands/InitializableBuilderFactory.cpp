// The factory of the commands' start-up builders over the two shared sequences.
#include "Oru/Brelo/Infra/Commands/InitializableBuilderFactory.h"

#include "Oru/Brelo/Infra/Commands/InitializableBuilder.h"

namespace Oru::Brelo {

// Gives each command a start-up builder of its own, while the offline and online sequences it was
// constructed with are shared by all of them.
InitializableBuilderFactory::InitializableBuilderFactory(
    Oru::Wy::Qt::Core::IInitializableBuilderFactory& builderFactory,
    const std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>& offlineInitialization,
    const std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>& onlineInitialization)
    : _builderFactory(builderFactory), _offlineInitialization(offlineInitialization),
      _onlineInitialization(onlineInitialization)
{
}

std::shared_ptr<IInitializableBuilder> InitializableBuilderFactory::Create()
{
    // Steps that one command appends stay in its own builder, but the two sequences are the same
    // objects in each, so state they keep is seen by every command that runs them.
    return std::make_shared<Oru::Brelo::InitializableBuilder>(_builderFactory, _offlineInitialization,
                                                              _onlineInitialization);
}

} // namespace Oru::Brelo
