// The interface of the factory of the commands' start-up builders.
#pragma once

#include <memory>

namespace Oru::Brelo {

class IInitializableBuilder;

class IInitializableBuilderFactory
{
public:
    virtual ~IInitializableBuilderFactory() = default;

    virtual std::shared_ptr<IInitializableBuilder> Create() = 0;
};

} // namespace Oru::Brelo
