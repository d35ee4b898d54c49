// Restoring a guarded stream's format.
#include "Oru/Wy/Core/Logging/StreamFlagsGuard.h"

namespace Oru::Wy::Core {

void StreamFlagsGuard::Restore()
{
    _stream.width(_width);
    _stream.flags(_flags);
    _stream.fill(_fill);
}

} // namespace Oru::Wy::Core
