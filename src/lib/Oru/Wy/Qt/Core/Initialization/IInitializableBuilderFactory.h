// The interface of the factory of start-up sequence builders.
#pragma once

#include <memory>

namespace Oru::Wy::Qt::Core {

class IInitializableBuilder;

class IInitializableBuilderFactory
{
public:
    virtual ~IInitializableBuilderFactory() = default;

    // A fresh builder without steps.
    virtual std::shared_ptr<IInitializableBuilder> Create() = 0;
};

} // namespace Oru::Wy::Qt::Core
