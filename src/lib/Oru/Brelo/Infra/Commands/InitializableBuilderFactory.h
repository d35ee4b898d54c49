// The factory of the commands' start-up builders over the two shared sequences.
#pragma once

#include "Oru/Brelo/Infra/Commands/IInitializableBuilderFactory.h"

namespace Oru::Wy::Qt::Core {
class IInitializable;
class IInitializableBuilderFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

class InitializableBuilderFactory : public IInitializableBuilderFactory
{
public:
    // The library's builder factory must outlive this one and its builders.
    InitializableBuilderFactory(Oru::Wy::Qt::Core::IInitializableBuilderFactory& builderFactory,
                                const std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>& offlineInitialization,
                                const std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>& onlineInitialization);

    // A new Oru::Brelo::InitializableBuilder that already holds the offline sequence.
    std::shared_ptr<IInitializableBuilder> Create() override;

private:
    Oru::Wy::Qt::Core::IInitializableBuilderFactory& _builderFactory;
    std::shared_ptr<Oru::Wy::Qt::Core::IInitializable> _offlineInitialization;
    std::shared_ptr<Oru::Wy::Qt::Core::IInitializable> _onlineInitialization;
};

} // namespace Oru::Brelo
