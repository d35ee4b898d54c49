// Index errors of the Oru::Hsk string and container classes.
#pragma once

#include "Oru/Wy/Core/BaseException.h"

namespace Oru::Hsk {

class HskException : public Oru::Wy::Core::BaseException
{
public:
    using BaseException::BaseException;
};

} // namespace Oru::Hsk
