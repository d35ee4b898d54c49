// A command's start-up builder: always the offline sequence first, the online one on request.
#include "Oru/Brelo/Infra/Commands/InitializableBuilder.h"

#include "Oru/Wy/Qt/Core/Initialization/IInitializableBuilder.h"
#include "Oru/Wy/Qt/Core/Initialization/IInitializableBuilderFactory.h"

namespace Oru::Brelo {

// Collects a command's start-up steps in a library builder of its own. The offline sequence goes
// in during construction, so it precedes whatever a caller appends later, and Build hands out the
// result.
InitializableBuilder::InitializableBuilder(
    Oru::Wy::Qt::Core::IInitializableBuilderFactory& builderFactory,
    const std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>& offlineInitialization,
    const std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>& onlineInitialization)
    : _builder(builderFactory.Create()), _offlineInitialization(offlineInitialization),
      _onlineInitialization(onlineInitialization)
{
    _builder->WithInitializable(_offlineInitialization);
}

IInitializableBuilder& InitializableBuilder::WithInitializable(
    const std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>& initializable)
{
    _builder->WithInitializable(initializable);
    // Returns this wrapper and not the library's builder, so that a chained call can still ask for
    // the online steps.
    return *this;
}

IInitializableBuilder& InitializableBuilder::WithOnlineInitialization()
{
    // The online sequence takes its place after the steps appended so far; each call passes it on
    // again, so ask once per build.
    _builder->WithInitializable(_onlineInitialization);
    return *this;
}

std::shared_ptr<Oru::Wy::Qt::Core::IInitializable> InitializableBuilder::Build()
{
    return _builder->Build();
}

} // namespace Oru::Brelo
