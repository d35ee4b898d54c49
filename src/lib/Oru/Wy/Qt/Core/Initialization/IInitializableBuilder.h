// The interface through which a composition root assembles a start-up sequence.
#pragma once

#include <memory>

namespace Oru::Wy::Qt::Core {

class IInitializable;

class IInitializableBuilder
{
public:
    virtual ~IInitializableBuilder() = default;

    // Appends one step; returns the builder, so that calls chain.
    virtual IInitializableBuilder& WithInitializable(const std::shared_ptr<IInitializable>& initializable) = 0;
    // A sequence of the steps appended since the previous Build().
    virtual std::shared_ptr<IInitializable> Build() = 0;
};

} // namespace Oru::Wy::Qt::Core
