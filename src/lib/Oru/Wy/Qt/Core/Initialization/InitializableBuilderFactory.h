// The factory of start-up sequence builders.
#pragma once

#include "Oru/Wy/Qt/Core/Initialization/IInitializableBuilderFactory.h"

namespace Oru::Wy::Core {
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {

class InitializableBuilderFactory : public IInitializableBuilderFactory
{
public:
    // The logger factory must outlive this factory and its builders.
    explicit InitializableBuilderFactory(Wy::Core::ILoggerFactory& loggerFactory);

    std::shared_ptr<IInitializableBuilder> Create() override;

private:
    Wy::Core::ILoggerFactory& _loggerFactory;
};

} // namespace Oru::Wy::Qt::Core
