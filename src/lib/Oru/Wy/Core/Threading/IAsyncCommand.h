// The interface of a command that ends later.
#pragma once

#include "Oru/Wy/Core/Threading/IAsync.h"
#include "Oru/Wy/Core/Threading/ICommand.h"

namespace Oru::Wy::Core {

class IAsyncCommand : public virtual IAsync, public ICommand
{
};

} // namespace Oru::Wy::Core
