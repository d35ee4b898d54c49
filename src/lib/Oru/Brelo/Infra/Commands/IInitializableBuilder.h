// The interface of a command's start-up builder: the offline steps first, the online ones on request.
#pragma once

#include <memory>

namespace Oru::Wy::Qt::Core {
class IInitializable;
} // namespace Oru::Wy::Qt::Core

namespace Oru::Brelo {

class IInitializableBuilder
{
public:
    virtual ~IInitializableBuilder() = default;

    virtual IInitializableBuilder& WithInitializable(
        const std::shared_ptr<Oru::Wy::Qt::Core::IInitializable>& initializable) = 0;
    // Appends the online start-up sequence as one step.
    virtual IInitializableBuilder& WithOnlineInitialization() = 0;
    // One sequence of the steps appended so far; the builder is empty afterwards.
    virtual std::shared_ptr<Oru::Wy::Qt::Core::IInitializable> Build() = 0;
};

} // namespace Oru::Brelo
