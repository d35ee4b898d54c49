// The defaults of a command: executable, equal to nothing.
#include "Oru/Wy/Core/Threading/ICommand.h"

namespace Oru::Wy::Core {

bool ICommand::CanExecute() const
{
    return true;
}

bool ICommand::operator==(const ICommand& /*other*/)
{
    return false;
}

bool ICommand::operator!=(const ICommand& other)
{
    return !(*this == other);
}

} // namespace Oru::Wy::Core
