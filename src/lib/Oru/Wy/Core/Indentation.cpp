// The shared run of blanks.
#include "Oru/Wy/Core/Indentation.h"

namespace Oru::Wy::Core {

const char Indentation::_spaces[MaxBlanks + 1] = "                                                                ";

const char* Indentation::Blanks(int count)
{
    if (count < 0)
        count = 0;
    if (count > MaxBlanks)
        count = MaxBlanks;
    // The last `count` characters before the terminator.
    return _spaces + (MaxBlanks - count);
}

} // namespace Oru::Wy::Core
