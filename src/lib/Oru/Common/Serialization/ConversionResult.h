// What every conversion returns: whether it succeeded and, when not, why.
#pragma once

#include <string>

namespace Oru::Common::Serialization {

struct ConversionResult
{
    bool success = false;
    // Empty on success.
    std::string message;
};

} // namespace Oru::Common::Serialization
