// A command's start-up builder: always the offline sequence first, the online one on request.
#pragma once

#include "Oru/Brelo/Infra/Commands/IInitializableBuilder.h"

namespace Oru::Wy::Qt::Core {
class IInitializableBuilder;
class IInitializableBuilderFactory;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

class InitializableBuilder : public IInitializableBuilder
{
public:
    // Takes a fresh library builder and appends the offline sequence to it at once.
    InitializableBuilder(Oru::Wy::Qt::Core::IInitializableBuilderFactory& builderFactory,
                         const std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>& offlineInitialization,
                         const std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>& onlineInitialization);

    IInitializableBuilder& WithInitializable(
        const std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>& initializable) override;
    IInitializableBuilder& WithOnlineInitialization() override;
    std::shared_ptr<Oru::Wy::Qt::Core::IInitializable> Build() override;

private:
    std::shared_ptr<Oru::Wy::Qt::Core::IInitializableBuilder> _builder;
    std::shared_ptr<Oru::Wy::Qt::Core::IInitializable> _offlineInitialization;
    std::shared_ptr<Oru::Wy::Qt::Core::IInitializable> _onlineInitialization;
};

} // namespace Oru::Brelo
