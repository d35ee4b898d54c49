// The interface of something that can be executed.
#pragma once

#include "Oru/Wy/Core/Threading/IObject.h"

namespace Oru::Wy::Core {

class ICommand : public virtual IObject
{
public:
    // True unless a command says otherwise.
    virtual bool CanExecute() const;
    virtual void Execute() = 0;
    // By default no command equals another, not even itself.
    virtual bool operator==(const ICommand& other);
    // The negation of the (virtual) operator==.
    virtual bool operator!=(const ICommand& other);
};

} // namespace Oru::Wy::Core
