// The failure of a source URI whose scheme has no download method.
#pragma once

#include "Oru/Wy/Core/BaseException.h"

#include <string>

namespace Oru::Brelo {

class ProtocolNotSupportedException : public Oru::Wy::Core::BaseException
{
public:
    // The message is the scheme followed by " is not supported".
    ProtocolNotSupportedException(Oru::Wy::Core::SourceInfo source, const std::string& scheme);
};

} // namespace Oru::Brelo
